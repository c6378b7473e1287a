#pragma once
// The car service's roll-up door: its animation shows the closed door's
// collider and hides it once the door is up, so no car drives into the
// workshop past the drive-in.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class GameObject;
}

namespace offroad {

class CarServiceDoor : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> doorCollider;

  // Animation events of the door.
  void ActivateCollider();
  void DeactivateCollider();

  template <class V>
  void Visit(V& v) {
    v.field("doorCollider", doorCollider);
    v.method("ActivateCollider", &CarServiceDoor::ActivateCollider);
    v.method("DeactivateCollider", &CarServiceDoor::DeactivateCollider);
  }
};

}  // namespace offroad
