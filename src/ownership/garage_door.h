#pragma once
// The home garage's door. Its animation raises and lowers it and switches
// the closed door's collider, so a car cannot drive in while it is down.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Animator;
class GameObject;
}  // namespace eng

namespace offroad {

class GarageDoor : public eng::Behaviour {
 public:
  static inline eng::Ref<GarageDoor> obj;
  eng::Ref<eng::Animator> garageDoorAnimator;
  eng::Ref<eng::GameObject> doorCollider;  // the closed door's collider

  void Awake() override;
  // Animation events of the door.
  void ActivateCollider();
  void DeactivateCollider();

  template <class V>
  void Visit(V& v) {
    v.field("garageDoorAnimator", garageDoorAnimator);
    v.field("doorCollider", doorCollider);
    v.method("ActivateCollider", &GarageDoor::ActivateCollider);
    v.method("DeactivateCollider", &GarageDoor::DeactivateCollider);
  }
};

}  // namespace offroad
