#pragma once
// The HUD button that starts putting a stuck car back, and the one that cancels
// it.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace offroad {

class RespawnButton : public eng::Behaviour {
 public:
  void RespawnCar();
  void CancelMovement();

  template <class V>
  void Visit(V& v) {
    v.method("RespawnCar", &RespawnButton::RespawnCar);
    v.method("CancelMovement", &RespawnButton::CancelMovement);
  }
};

}  // namespace offroad
