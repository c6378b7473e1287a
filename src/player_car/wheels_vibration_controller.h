#pragma once
// The haptic pulse when a wheel's suspension hits its end stops.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace offroad {

class WheelController;

class WheelsVibrationController : public eng::Behaviour {
 public:
  static inline eng::Ref<WheelsVibrationController> obj;
  static constexpr float kWindow = 0.05f;

  eng::Ref<WheelController> fl, fr, rl, rr;
  float vibrationTimer = 0;
  int overflowTimes = 0;
  float finalOverflow = 0;
  bool vibrationEnabled = true;

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void CheckVibrationEnabled();
  // One window step with the four wheels' overflows (front left, front
  // right, rear left, rear right).
  void Sample(float dt, float ofl, float ofr, float orl, float orr);
  static void Vibrate(float strength);

  template <class V>
  void Visit(V& v) {
    v.field("fl", fl);
    v.field("fr", fr);
    v.field("rl", rl);
    v.field("rr", rr);
    v.method("CheckVibrationEnabled", &WheelsVibrationController::CheckVibrationEnabled);
  }
};

}  // namespace offroad
