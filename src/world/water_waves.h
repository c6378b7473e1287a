#pragma once
// A water plane that bobs 0.1 m up and down over 4 s.
#include "platform/core/component.h"

namespace offroad {

class WaterWaves : public eng::Behaviour {
 public:
  float originalY = 0;
  void Start() override;
  void Update() override;
  // The rise above the rest height at a game time.
  static float Rise(float time);
  template <class V>
  void Visit(V&) {}
};

}  // namespace offroad
