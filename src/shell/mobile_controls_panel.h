#pragma once
// The touch controls' panel: hidden under a finger (move-car, a venue), it
// lets go of every control, since the buttons never hear that finger lift.
#include "platform/core/component.h"

namespace offroad {

class MobileControlsPanel : public eng::Behaviour {
 public:
  void OnDisable() override;

  template <class V>
  void Visit(V&) {}
};

}  // namespace offroad
