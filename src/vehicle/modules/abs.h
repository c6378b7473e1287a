#pragma once
// Anti-lock brakes: brake torque held to what the tyre carries.
#include "vehicle/modules/driving_aid.h"

namespace offroad {

class VehicleController;

class ABS : public DrivingAid {
 public:
  void Update(VehicleController* vc);
};

}  // namespace offroad
