#pragma once
// The police garage's door: its collider follows the door's animation events.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Animator;
}  // namespace eng

namespace offroad {

class MissionGarageDoorPolice : public eng::Behaviour {
 public:
  static inline eng::Ref<MissionGarageDoorPolice> obj;
  eng::Ref<eng::Animator> doorAnimator;
  void Awake() override;
  template <class V>
  void Visit(V& v) {
    v.field("doorAnimator", doorAnimator);
  }
};

}  // namespace offroad
