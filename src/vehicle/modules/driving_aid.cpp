/*
 * Scales the torque a wheel's grip carries, from 1.5 times at intensity 0 to 1.0 at intensity 1.
 */
#include "vehicle/modules/driving_aid.h"

#include "vehicle/vehicle_controller.h"
#include "vehicle/wheel_controller.h"

namespace offroad {

float DrivingAid::FrictionLimitedTorque(const Wheel& w, float intensity) {
  const WheelController* wc = w.wheelController;
  if (!wc) return 0.0f;
  return wc->MaxPutDownForce() * wc->radius() * (1.5f - 0.5f * intensity);
}

}  // namespace offroad
