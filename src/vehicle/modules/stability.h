#pragma once
// Stability control: yaw control by torque cut, single-wheel braking and rear grip.
#include "vehicle/modules/driving_aid.h"

namespace offroad {

class VehicleController;

class Stability : public DrivingAid {
 public:
  void Update(VehicleController* vc);
};

}  // namespace offroad
