#pragma once
// The car's four driving aids, run once per vehicle step after the torque
// split and before steering.
#include "vehicle/modules/abs.h"
#include "vehicle/modules/drift_assist.h"
#include "vehicle/modules/stability.h"
#include "vehicle/modules/traction_control.h"

namespace offroad {

class VehicleController;

class DrivingAssists {
 public:
  ABS abs;
  TractionControl tcs;
  Stability stability;
  DriftAssist driftAssist;
  VehicleController* vc = nullptr;

  void Initialize(VehicleController* v) { vc = v; }
  // ABS, traction control, stability, drift assist: each when enabled.
  void Update();
  static float FrictionLimitedTorque(const Wheel& w, float intensity) {
    return DrivingAid::FrictionLimitedTorque(w, intensity);
  }

  template <class V>
  void Visit(V& v) {
    v.field("abs", abs);
    v.field("tcs", tcs);
    v.field("stability", stability);
    v.field("driftAssist", driftAssist);
  }
};

}  // namespace offroad
