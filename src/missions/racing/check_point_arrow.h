#pragma once
// The HUD arrow that points the way to the gate on show, turned about the
// screen's axis by the angle between the car's heading and the gate.
#include "platform/core/component.h"
#include "platform/math/mathf.h"

namespace offroad {

class CheckPointArrow : public eng::Behaviour {
 public:
  // Degrees about the screen axis for a car heading `forward` and a gate in
  // direction `toGate` (both horizontal): positive turns left, negative
  // right, 0 when either is too short to tell.
  static float ArrowAngle(const eng::Vector3& toGate, const eng::Vector3& forward);
  void Update() override;
  template <class V>
  void Visit(V&) {}
};

}  // namespace offroad
