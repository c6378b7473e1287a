#pragma once
// Traction control: drive torque held to what the tyre carries.
#include "vehicle/modules/driving_aid.h"

namespace offroad {

class VehicleController;

class TractionControl : public DrivingAid {
 public:
  float powerReduction = 0;  // 0..1, the engine's traction-control power reduction
  float prevPowerReduction = 0;
  void Update(VehicleController* vc);
};

}  // namespace offroad
