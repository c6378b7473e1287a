/*
 * Marks the wheels that have a controller as tracked and averages their radii; with no such wheel
 * the average is 0.
 */
#include "vehicle/modules/tracks.h"

#include "vehicle/vehicle_controller.h"
#include "vehicle/wheel_controller.h"

namespace offroad {

void Tracks::Initialize(VehicleController* v) {
  vc = v;
  float s = 0;
  int n = 0;
  for (Wheel* w : vc->wheels) {
    if (!w->wheelController) continue;
    w->wheelController->trackedVehicle = true;
    s += w->wheelController->radius();
    ++n;
  }
  averageRadius = n ? s / float(n) : 0.0f;
  initialized = true;
}

}  // namespace offroad
