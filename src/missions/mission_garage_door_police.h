#pragma once
// The police garage's door: its animation events switch the door's collider, so the
// car meets the door only while it is shut.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Animator;
class Collider;
}  // namespace eng

namespace offroad {

// A mission garage door's collider on or off, with the panel drawn on it.
void SetDoorShut(eng::Collider* door, bool shut);

class MissionGarageDoorPolice : public eng::Behaviour {
 public:
  static inline eng::Ref<MissionGarageDoorPolice> obj;
  eng::Ref<eng::Animator> garageDoorAnimator;
  eng::Ref<eng::Collider> doorCollider;
  void Awake() override;
  void ActivateCollider();
  void DeactivateCollider();
  template <class V>
  void Visit(V& v) {
    v.field("garageDoorAnimator", garageDoorAnimator);
    v.field("doorCollider", doorCollider);
    v.method("ActivateCollider", &MissionGarageDoorPolice::ActivateCollider);
    v.method("DeactivateCollider", &MissionGarageDoorPolice::DeactivateCollider);
  }
};

}  // namespace offroad
