/*
 * Cuts each wheel's brake torque to its friction limit and sets active if any wheel was cut,
 * standing aside for the handbrake, a fuel cutoff or an rpm overflow.
 */
#include "vehicle/modules/abs.h"

#include "vehicle/vehicle_controller.h"
#include "vehicle/wheel_controller.h"

namespace offroad {

void ABS::Update(VehicleController* vc) {
  active = false;
  if (!vc->brakes.active || vc->engine.rpmOverflow > 0 || vc->engine.FuelCutoff() || vc->input.Handbrake() != 0)
    return;
  for (Wheel* w : vc->wheels) {
    float T = FrictionLimitedTorque(*w, intensity);
    float b = w->BrakeTorque();
    if (b > T || b < -T) {
      w->SetBrakeTorque(Mathf::Clamp(b, -T, T));
      active = true;
    }
  }
}

}  // namespace offroad
