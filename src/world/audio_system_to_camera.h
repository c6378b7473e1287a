#pragma once
// Keeps the scene's audio anchor at the player's car (or the camera without
// one), moved every fifth physics step.
#include "platform/core/component.h"

namespace offroad {

class AudioSystemToCamera : public eng::Behaviour {
 public:
  int counter = 0;
  void FixedUpdate() override;
  template <class V>
  void Visit(V&) {}
};

}  // namespace offroad
