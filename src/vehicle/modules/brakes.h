#pragma once
// Turns the vertical input, handbrake, idle and slope into brake torque on
// each wheel, once per vehicle step.
#include "vehicle/vehicle_common.h"

namespace offroad {

class VehicleController;

struct BrakesSettings {
  float maxTorque = 5000;      // N m per wheel
  float frictionTorque = 120;  // N m per wheel of rolling drag with no input
  float smoothing = 0.9f;      // s, smoothing time of the brake intensity
  bool brakeWhileIdle = true;  // hold the car standing in neutral with no input
  bool airBrakes = false;

  template <class V>
  void Visit(V& v) {
    v.field("maxTorque", maxTorque);
    v.field("frictionTorque", frictionTorque);
    v.field("smoothing", smoothing);
    v.field("brakeWhileIdle", brakeWhileIdle);
    v.field("airBrakes", airBrakes);
  }
};

class Brakes : public BrakesSettings {
 public:
  float airBrakePressure = 0;  // 0..3
  float intensity = 0;         // smoothed brake intensity, 0..1
  float intensityVelocity = 0;
  bool active = false;         // brakes were applied this step

  bool Active() const { return active; }
  void SetActive(bool a) { active = a; }
  void Update(VehicleController* vc);

 private:
  void SmoothedIntensity(VehicleController* vc, float v, float f);
};

}  // namespace offroad
