#pragma once
// A prop the car knocks over: it stands frozen with trigger colliders until
// the car touches it, turns solid and dynamic then, and a hard enough hit
// frees it for good (its own layer, no constraints, lighter two frames on).
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/mathf.h"

namespace eng {
class AudioSource;
class BoxCollider;
class CapsuleCollider;
class MeshRenderer;
class Rigidbody;
}  // namespace eng

namespace offroad {

class CollisionObject : public eng::Behaviour {
 public:
  static constexpr int kStandingLayer = 24;
  static constexpr int kKnockedLayer = 27;

  eng::Ref<eng::Rigidbody> rigid;
  eng::Ref<eng::MeshRenderer> thisRenderer;
  std::vector<eng::Ref<eng::BoxCollider>> boxColliders;
  std::vector<eng::Ref<eng::CapsuleCollider>> capsuleColliders;
  eng::Vector3 initialPosition{0, 0, 0}, initialRotation{0, 0, 0};
  float velosityEnableRigidbody = 3;
  float originalWeight = 1;
  int weightAfterCollision = 1;
  bool weightReduced = false;
  bool wasHit = false;
  eng::Ref<eng::AudioSource> audioSourceObject;

  void Awake() override;
  void OnTriggerEnter(eng::Collider* other) override;
  void OnCollisionEnter(const eng::Collision& c) override;
  // Back to standing where it was made (the culling group's restore).
  void Restore();

  template <class V>
  void Visit(V& v) {
    v.field("velosityEnableRigidbody", velosityEnableRigidbody);
    v.field("weightAfterCollision", weightAfterCollision);
    v.field("audioSourceObject", audioSourceObject);
  }

 private:
  void SetTriggers(bool on);
  eng::Routine LightenAfterTwoFrames();
};

}  // namespace offroad
