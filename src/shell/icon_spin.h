#pragma once
// Spins its object about the vertical axis, a fixed angle per frame.
#include "platform/core/component.h"

namespace offroad {

class IconSpin : public eng::Behaviour {
 public:
  float mRotationSpeed = 0.5f;  // degrees per frame

  void Update() override;

  template <class V>
  void Visit(V& v) {
    v.field("mRotationSpeed", mRotationSpeed);
  }
};

}  // namespace offroad
