#pragma once
// Small helpers other subsystems use on cars.
namespace eng {
class Transform;
}

namespace offroad {

class VehicleController;

struct Utility {
  // The controller on t or the nearest of its parents that has one; null when none has.
  static VehicleController* FindRootVehicle(const eng::Transform* t);
};

}  // namespace offroad
