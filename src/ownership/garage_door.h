#pragma once
// The home garage's door. The home garage completes it.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Animator;
}

namespace offroad {

class GarageDoor : public eng::Behaviour {
 public:
  static inline eng::Ref<GarageDoor> obj;
  eng::Ref<eng::Animator> garageDoorAnimator;
  void Awake() override;
  template <class V>
  void Visit(V& v) {
    v.field("garageDoorAnimator", garageDoorAnimator);
  }
};

}  // namespace offroad
