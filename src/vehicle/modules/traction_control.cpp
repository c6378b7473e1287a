/*
 * Holds each wheel's motor torque within plus or minus its friction limit and records in active
 * whether it stepped in; torque is left alone during braking.
 */
#include "vehicle/modules/traction_control.h"

#include "vehicle/vehicle_controller.h"
#include "vehicle/wheel_controller.h"

namespace offroad {

void TractionControl::Update(VehicleController* vc) {
  active = false;
  prevPowerReduction = vc->engine.TcsPowerReduction();
  vc->engine.SetTcsPowerReduction(0);
  if (vc->brakes.active) return;
  for (Wheel* w : vc->wheels) {
    float T = FrictionLimitedTorque(*w, intensity);
    float m = w->MotorTorque();
    if (m > T) {
      if (w->smoothRPM < 100.0f) {
        // Eases the cut in from standstill: 500 against a limit of 300 at 25 rpm leaves 450.
        float k = w->smoothRPM < 0 ? 0.0f : Mathf::Clamp01(0.01f * w->smoothRPM);
        w->SetMotorTorque(m + (T - m) * k);
      } else {
        w->SetMotorTorque(T);
      }
      active = true;
    } else if (m < -T) {
      w->SetMotorTorque(-T);
      active = true;
    }
  }
}

}  // namespace offroad
