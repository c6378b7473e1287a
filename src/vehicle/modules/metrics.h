#pragma once
// Driving figures of the car (odometer, speeds, drift time and distance).
#include "vehicle/vehicle_common.h"

namespace offroad {

class VehicleController;

struct Metric {
  float value = 0;
};

struct MetricsSettings {
  float driftTimeout = 0.75f;  // s a drift lasts after the last skid
};

class Metrics : public MetricsSettings {
 public:
  Metric odometer;              // m
  Metric topSpeed;              // m/s
  Metric averageSpeed;          // m/s
  Metric totalDriftTime;        // s
  Metric continousDriftTime;    // s
  Metric totalDriftDistance;    // m
  Metric continousDriftDistance;  // m
  float driftEndTime = 0;       // s
  VehicleController* vc = nullptr;

  void Initialize(VehicleController* v) { vc = v; }
};

}  // namespace offroad
