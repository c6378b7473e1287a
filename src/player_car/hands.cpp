/*
 * Poses two hand targets from the steering angle and passes them to the animator's inverse
 * kinematics. Start records the resting grips before anything moves them, then applies the saved
 * skin tone. Update rebuilds both targets from those records, and OnAnimatorIK hands the results
 * to the animator together with the elbow hints.
 */
#include "player_car/hands.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/animator.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/transform.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "shell/core/keys.h"

namespace offroad {
using namespace eng;

namespace {
// A missing transform leaves the outputs as they were, so an unassigned grip keeps its identity
// defaults.
void Record(Transform* t, Quaternion& rot, Vector3& euler, Vector3& pos, Vector3& pos2) {
  if (!t) return;
  rot = t->localRotation();
  euler = t->localEulerAngles();
  pos = pos2 = t->localPosition();
}
// Blends in world space, so the target and the grip may have different parents.
void MoveTowards(Transform* t, Transform* to, float k) {
  if (!t || !to) return;
  t->SetPosition(Vec3::Lerp(t->position(), to->position(), k));
  t->SetRotation(Quat::Slerp(t->rotation(), to->rotation(), k));
}
}  // namespace

void hands::Start() {
  anim = gameObject()->GetComponent<Animator>();
  RecordDefaultTransforms();
  UpdateSkinToneMaterial(keys::SelectedCharacterSkin.Get());
}

// Run this only while the targets rest at their grips: after PoseHand has moved them, it would
// store the turned pose as the new default.
void hands::RecordDefaultTransforms() {
  Record(rightIkTarget, rightHandDefaulRot, rightHandDefaulRot2, rightHandDefaultPos, rightHandDefaultPos2);
  Record(leftIkTarget, leftHandDefaulRot, leftHandDefaulRot2, leftHandDefaultPos, leftHandDefaultPos2);
  Record(rightIkTarget3, rightHandDefaulRot3, rightHandDefaulRot32, rightHandDefaultPos3, rightHandDefaultPos32);
  Record(leftIkTarget3, leftHandDefaulRot3, leftHandDefaulRot32, leftHandDefaultPos3, leftHandDefaultPos32);
  Record(rightIkTarget5, rightHandDefaulRot5, rightHandDefaulRot52, rightHandDefaultPos5, rightHandDefaultPos52);
  Record(leftIkTarget5, leftHandDefaulRot5, leftHandDefaulRot52, leftHandDefaultPos5, leftHandDefaultPos52);
}

void hands::UpdateSkinToneMaterial(int skinTone) {
  if (skinTone < 0 || skinTone >= int(skinToneMaterials.size()) || !skinToneMaterials[size_t(skinTone)]) return;
  const auto& skin = skinToneMaterials[size_t(skinTone)];
  // The arms are rigid parts (forearms and hands) on one rig: every part in a
  // skin tone takes the new one, the hands' renderer among them.
  auto isSkin = [&](const std::shared_ptr<Material>& m) {
    return std::find(skinToneMaterials.begin(), skinToneMaterials.end(), m) != skinToneMaterials.end();
  };
  std::vector<Renderer*> renderers = gameObject()->GetComponentsInChildren<Renderer>(true);
  // The hands' renderer may sit outside this object's children; it is added once, so it is not
  // handled twice.
  if (Renderer* r = handsMesh; r && std::find(renderers.begin(), renderers.end(), r) == renderers.end())
    renderers.push_back(r);
  for (Renderer* r : renderers) {
    auto mats = r->sharedMaterials;
    bool changed = false;
    // Materials are matched by pointer, so a copy of a skin material does not count as skin. A
    // hands' renderer with a single material takes the tone whatever that material is.
    for (auto& m : mats)
      if (isSkin(m) || (r == handsMesh && mats.size() == 1)) {
        m = skin;
        changed = true;
      }
    if (changed) r->SetMaterials(mats);
  }
}

void hands::PoseHand(float s, float dir, Transform* target, Transform* grip4, Transform* grip5, const GripPose& rec,
                     const GripPose& rec3, const GripPose& rec5, float& angle, const char* flag) {
  angle = 0;
  if (!target) return;
  // Starting from the recorded grip makes the pose depend on the current angle alone; without this
  // reset the blends below would add up from frame to frame.
  target->SetLocalRotation(rec.rot);
  target->SetLocalPosition(rec.pos);
  if (Animator* a = anim) a->SetBool(flag, false);
  // t = s / (50 dir): positive as the wheel turns this hand's way.
  const float u = s / (50.0f * dir);
  // The thresholds only open the branches; the weights stay 0 until u passes 2 and 3. For the left
  // hand, s = 125 gives u = 2.5, halfway to grip 4, and s = 175 gives 3.5, fully on grip 4 and
  // then halfway on to grip 5.
  if (u > 70.0f / 50.0f) MoveTowards(target, grip4, Mathf::Clamp01(u - 2));
  if (u > 120.0f / 50.0f) MoveTowards(target, grip5, Mathf::Clamp01(u - 3));
  if (u > 190.0f / 50.0f && grip5) {
    grip5->SetLocalRotation(rec5.rot);
    grip5->SetLocalPosition(rec5.pos);
  }
  // Turned far the other way, the hand crosses over towards grip 3.
  if (-s * dir > 150) {
    // At 30 degrees past 150, rotation is 0.9 of the way, position has already arrived (it does so
    // at 20) and the lift peaks at about 0.01 units along world up. The blend mixes local poses,
    // so the target meets grip 3 only if their parents coincide.
    const float a = Mathf::Clamp(std::fabs(s) - 150, 0.0f, 60.0f);
    angle = a;
    target->SetLocalRotation(Quat::Slerp(rec.rot, rec3.rot, std::min(a * 0.03f, 1.0f)));
    target->SetLocalPosition(Vec3::Lerp(rec.pos, rec3.pos, Mathf::Clamp01(a * 0.05f)));
    target->SetPosition(target->position() + Vector3(0, 1, 0) * (0.000333f * std::min(a, 30.0f)));
  }
}

void hands::Update() {
  const float s = steerangle;
  // The values fill GripPose in declaration order: rot, euler, pos, pos2.
  const GripPose rR{rightHandDefaulRot, rightHandDefaulRot2, rightHandDefaultPos, rightHandDefaultPos2};
  const GripPose rR3{rightHandDefaulRot3, rightHandDefaulRot32, rightHandDefaultPos3, rightHandDefaultPos32};
  const GripPose rR5{rightHandDefaulRot5, rightHandDefaulRot52, rightHandDefaultPos5, rightHandDefaultPos52};
  const GripPose rL{leftHandDefaulRot, leftHandDefaulRot2, leftHandDefaultPos, leftHandDefaultPos2};
  const GripPose rL3{leftHandDefaulRot3, leftHandDefaulRot32, leftHandDefaultPos3, leftHandDefaultPos32};
  const GripPose rL5{leftHandDefaulRot5, leftHandDefaulRot52, leftHandDefaultPos5, leftHandDefaultPos52};
  PoseHand(s, -1, rightIkTarget, rightIkTarget4, rightIkTarget5, rR, rR3, rR5, rightHandAngle, "rightOpen");
  PoseHand(s, 1, leftIkTarget, leftIkTarget4, leftIkTarget5, rL, rL3, rL5, leftHandAngle, "leftOpen");
}

// One weight per side drives the elbow hint, hand position and hand rotation together. The targets
// are read as they stand at the call, so PoseHand has to run earlier for its pose to show.
void hands::OnAnimatorIK(int) {
  Animator* a = anim;
  if (!a) return;
  a->SetIKHintPositionWeight(AvatarIKHint::LeftElbow, ikWeightLeft1);
  a->SetIKHintPositionWeight(AvatarIKHint::RightElbow, ikWeightRight1);
  a->SetIKPositionWeight(AvatarIKGoal::LeftHand, ikWeightLeft1);
  a->SetIKRotationWeight(AvatarIKGoal::LeftHand, ikWeightLeft1);
  a->SetIKPositionWeight(AvatarIKGoal::RightHand, ikWeightRight1);
  a->SetIKRotationWeight(AvatarIKGoal::RightHand, ikWeightRight1);
  if (Transform* h = hintLeft) a->SetIKHintPosition(AvatarIKHint::LeftElbow, h->position());
  if (Transform* h = hintRight) a->SetIKHintPosition(AvatarIKHint::RightElbow, h->position());
  if (Transform* t = leftIkTarget) {
    a->SetIKPosition(AvatarIKGoal::LeftHand, t->position());
    a->SetIKRotation(AvatarIKGoal::LeftHand, t->rotation());
  }
  if (Transform* t = rightIkTarget) {
    a->SetIKPosition(AvatarIKGoal::RightHand, t->position());
    a->SetIKRotation(AvatarIKGoal::RightHand, t->rotation());
  }
}

ENG_REGISTER_COMPONENT(hands);

}  // namespace offroad
