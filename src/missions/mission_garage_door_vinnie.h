#pragma once
// Vinnie's garage door: its collider follows the door's animation events.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Animator;
}  // namespace eng

namespace offroad {

class MissionGarageDoorVinnie : public eng::Behaviour {
 public:
  static inline eng::Ref<MissionGarageDoorVinnie> obj;
  eng::Ref<eng::Animator> doorAnimator;
  void Awake() override;
  template <class V>
  void Visit(V& v) {
    v.field("doorAnimator", doorAnimator);
  }
};

}  // namespace offroad
