#pragma once
// The car-service building; the shell opens its door for a resumed player.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Animator;
}

namespace offroad {

class CarServiceController : public eng::Behaviour {
 public:
  static inline eng::Ref<CarServiceController> obj;
  eng::Ref<eng::Animator> doorAnimator;  // triggers "OpenDoor", "CloseDoor"

  void Awake() override;

  template <class V>
  void Visit(V& v) {
    v.field("doorAnimator", doorAnimator);
  }
};

}  // namespace offroad
