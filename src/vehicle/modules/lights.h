#pragma once
// The car's lamps as far as the input record writes them today; a stand-in
// until the car's lights are built.
#include "vehicle/vehicle_common.h"

namespace offroad {

class VehicleController;

class Lights {
 public:
  bool enabled = true;
  bool pressingBrake = false;
  bool rearLightsOn = false;
  bool headLights = false;
  bool rearLights = false;
  void Initialize(VehicleController*) {}
  template <class V>
  void Visit(V& v) {
    v.field("enabled", enabled);
  }
};

}  // namespace offroad
