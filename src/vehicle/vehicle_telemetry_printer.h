#pragma once
// A log line of a car's speed, gear, rpm and position, for headless runs.
#include "platform/core/component.h"
#include "vehicle/vehicle_common.h"

namespace offroad {

class VehicleController;

// Logs speed, gear, rpm and position once per second of game time; with
// showTilt also the car's tilt from upright and whether it is being turned
// back, so a flip-over recovery can be followed in a headless run.
class VehicleTelemetryPrinter : public eng::Behaviour {
 public:
  Ref<VehicleController> vehicle;  // the first car of the scene when not set
  float interval = 1.0f;
  bool showTilt = false;

  void Update() override;
  template <class V>
  void Visit(V& v) {
    v.field("vehicle", vehicle);
    v.field("interval", interval);
    v.field("showTilt", showTilt);
  }

 private:
  double elapsed_ = 0;
  double sinceLast_ = 0;
};

}  // namespace offroad
