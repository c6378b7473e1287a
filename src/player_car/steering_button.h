#pragma once
// A left or right steering button of the touch controls.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace offroad {

class SteeringButton : public eng::Behaviour {
 public:
  bool steerLeftButton = false;
  bool steering = false;

  void OnEnable() override { steering = false; }
  void Update() override;
  void Steer() { steering = true; }
  void Unsteer() { steering = false; }

  template <class V>
  void Visit(V& v) {
    v.field("steerLeftButton", steerLeftButton);
    v.method("Steer", &SteeringButton::Steer);
    v.method("Unsteer", &SteeringButton::Unsteer);
  }
};

}  // namespace offroad
