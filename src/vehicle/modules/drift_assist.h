#pragma once
// Drift assist: a sideways push that straightens a sliding car.
#include "vehicle/modules/driving_aid.h"

namespace offroad {

class VehicleController;

class DriftAssist : public DrivingAid {
 public:
  void Update(VehicleController* vc);
};

}  // namespace offroad
