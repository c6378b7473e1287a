#pragma once
// Vinnie's garage door: its animation events switch the door's collider, so the
// car meets the door only while it is shut.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Animator;
class Collider;
}  // namespace eng

namespace offroad {

class MissionGarageDoorVinnie : public eng::Behaviour {
 public:
  static inline eng::Ref<MissionGarageDoorVinnie> obj;
  eng::Ref<eng::Animator> garageDoorAnimator;
  eng::Ref<eng::Collider> doorCollider;
  void Awake() override;
  void ActivateCollider();
  void DeactivateCollider();
  template <class V>
  void Visit(V& v) {
    v.field("garageDoorAnimator", garageDoorAnimator);
    v.field("doorCollider", doorCollider);
    v.method("ActivateCollider", &MissionGarageDoorVinnie::ActivateCollider);
    v.method("DeactivateCollider", &MissionGarageDoorVinnie::DeactivateCollider);
  }
};

}  // namespace offroad
