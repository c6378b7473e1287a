#pragma once
// The car's effects (skidmarks, particles, smoke, lights) as far as the
// vehicle step drives them today; a stand-in until the effects are built.
#include "vehicle/modules/lights.h"
#include "vehicle/vehicle_common.h"

namespace offroad {

class VehicleController;

class Effects {
 public:
  Lights lights;
  VehicleController* vc = nullptr;
  int surfaceBreakResets = 0;
  void Initialize(VehicleController* v) {
    vc = v;
    lights.Initialize(v);
  }
  void UpdateEffects() {}
  void ResetSurfaceBreakCarState() { ++surfaceBreakResets; }
  template <class V>
  void Visit(V& v) {
    v.field("lights", lights);
  }
};

}  // namespace offroad
