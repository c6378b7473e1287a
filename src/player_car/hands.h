#pragma once
// The cabin arms: each hand follows its grip on the steering wheel and moves
// between grips as the wheel turns far, so the hands never cross through
// each other; the arms bend to reach them by inverse kinematics.
#include <memory>
#include <vector>

#include "platform/core/object.h"
#include "platform/math/mathf.h"
#include "vehicle/modules/steering.h"

namespace eng {
class Animator;
class Material;
class Renderer;
class Transform;
}  // namespace eng

namespace offroad {

// The recorded local pose of one grip point.
struct GripPose {
  Quaternion rot{1, 0, 0, 0};
  Vector3 euler{0, 0, 0}, pos{0, 0, 0}, pos2{0, 0, 0};
};

class hands : public SteeringHands {
 public:
  eng::Ref<eng::Animator> anim;
  float ikWeightLeft1 = 1, ikWeightRight1 = 1;
  eng::Ref<eng::Transform> leftIkTarget, leftIkTarget2, leftIkTarget3, leftIkTarget4, leftIkTarget5;
  eng::Ref<eng::Transform> rightIkTarget, rightIkTarget2, rightIkTarget3, rightIkTarget4, rightIkTarget5;
  eng::Ref<eng::Transform> hintLeft, hintRight;
  float rightHandAngle = 0, leftHandAngle = 0;
  // Recorded grips: the right and left targets, grips 3 and grips 5.
  Quaternion rightHandDefaulRot{1, 0, 0, 0}, leftHandDefaulRot{1, 0, 0, 0};
  Vector3 rightHandDefaulRot2{0}, leftHandDefaulRot2{0};
  Vector3 rightHandDefaultPos{0}, rightHandDefaultPos2{0}, leftHandDefaultPos{0}, leftHandDefaultPos2{0};
  Quaternion rightHandDefaulRot3{1, 0, 0, 0}, leftHandDefaulRot3{1, 0, 0, 0};
  Vector3 rightHandDefaulRot32{0}, leftHandDefaulRot32{0};
  Vector3 rightHandDefaultPos3{0}, rightHandDefaultPos32{0}, leftHandDefaultPos3{0}, leftHandDefaultPos32{0};
  Quaternion rightHandDefaulRot5{1, 0, 0, 0}, leftHandDefaulRot5{1, 0, 0, 0};
  Vector3 rightHandDefaulRot52{0}, leftHandDefaulRot52{0};
  Vector3 rightHandDefaultPos5{0}, rightHandDefaultPos52{0}, leftHandDefaultPos5{0}, leftHandDefaultPos52{0};
  // Corrections set in the scene that nothing reads.
  Vector3 rightIkTargetDefaultPosCorrection{0}, rightIkTargetDefaultRot{0}, leftIkTargetDefaultPosCorrection{0},
      leftIkTargetDefaultRot{0}, rightIkTarget3DefaultPosCorrection{0}, rightIkTarget3DefaultRot{0},
      leftIkTarget3DefaultPosCorrection{0}, leftIkTarget3DefaultRot{0}, rightIkTarget5DefaultPosCorrection{0},
      rightIkTarget5DefaultRot{0}, leftIkTarget5DefaultPosCorrection{0}, leftIkTarget5DefaultRot{0};
  eng::Ref<eng::Renderer> handsMesh;
  std::vector<std::shared_ptr<eng::Material>> skinToneMaterials;

  void Start() override;
  void Update() override;
  void OnAnimatorIK(int layer) override;
  void RecordDefaultTransforms();
  // The arms' skin = `skinToneMaterials[skinTone]`; a tone without one keeps
  // the current skin.
  void UpdateSkinToneMaterial(int skinTone);

  template <class V>
  void Visit(V& v) {
    v.field("anim", anim);
    v.field("ikWeightLeft1", ikWeightLeft1);
    v.field("ikWeightRight1", ikWeightRight1);
    v.field("leftIkTarget", leftIkTarget);
    v.field("leftIkTarget2", leftIkTarget2);
    v.field("leftIkTarget3", leftIkTarget3);
    v.field("leftIkTarget4", leftIkTarget4);
    v.field("leftIkTarget5", leftIkTarget5);
    v.field("rightIkTarget", rightIkTarget);
    v.field("rightIkTarget2", rightIkTarget2);
    v.field("rightIkTarget3", rightIkTarget3);
    v.field("rightIkTarget4", rightIkTarget4);
    v.field("rightIkTarget5", rightIkTarget5);
    v.field("hintLeft", hintLeft);
    v.field("hintRight", hintRight);
    v.field("steerangle", steerangle);
    v.field("rightIkTargetDefaultPosCorrection", rightIkTargetDefaultPosCorrection);
    v.field("rightIkTargetDefaultRot", rightIkTargetDefaultRot);
    v.field("leftIkTargetDefaultPosCorrection", leftIkTargetDefaultPosCorrection);
    v.field("leftIkTargetDefaultRot", leftIkTargetDefaultRot);
    v.field("rightIkTarget3DefaultPosCorrection", rightIkTarget3DefaultPosCorrection);
    v.field("rightIkTarget3DefaultRot", rightIkTarget3DefaultRot);
    v.field("leftIkTarget3DefaultPosCorrection", leftIkTarget3DefaultPosCorrection);
    v.field("leftIkTarget3DefaultRot", leftIkTarget3DefaultRot);
    v.field("rightIkTarget5DefaultPosCorrection", rightIkTarget5DefaultPosCorrection);
    v.field("rightIkTarget5DefaultRot", rightIkTarget5DefaultRot);
    v.field("leftIkTarget5DefaultPosCorrection", leftIkTarget5DefaultPosCorrection);
    v.field("leftIkTarget5DefaultRot", leftIkTarget5DefaultRot);
    v.field("handsMesh", handsMesh);
    v.field("skinToneMaterials", skinToneMaterials);
    v.method("RecordDefaultTransforms", &hands::RecordDefaultTransforms);
    v.method("UpdateSkinToneMaterial", &hands::UpdateSkinToneMaterial);
  }

 private:
  // One hand's frame: back to its grip, then towards grips 4 and 5 as the
  // wheel turns its way, or over towards grip 3 as it turns the other way.
  // `dir` is -1 for the right hand (it moves on for left turns), 1 for the left.
  void PoseHand(float s, float dir, eng::Transform* target, eng::Transform* grip4, eng::Transform* grip5,
                const GripPose& rec, const GripPose& rec3, const GripPose& rec5, float& angle, const char* flag);
};

}  // namespace offroad
