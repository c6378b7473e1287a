#pragma once
// The treasure notice: its animation's last frame hides it a second later.
#include "platform/core/component.h"

namespace offroad {

class TreasureAnimationController : public eng::Behaviour {
 public:
  void AnimationEnded();
  template <class V>
  void Visit(V& v) {
    v.method("AnimationEnded", &TreasureAnimationController::AnimationEnded);
  }
};

}  // namespace offroad
