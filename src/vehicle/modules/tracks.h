#pragma once
// A tracked car: its wheels are enlarged and skid-steered, and it never
// reports spin or skid.
#include "vehicle/vehicle_common.h"

namespace offroad {

class VehicleController;

struct TracksSettings {
  bool trackedVehicle = false;
  float wheelEnlargementCoefficient = 2.0f;    // wheel radius multiplier
  float textureOffsetSpeedCoefficient = 1.0f;  // track texture scroll per metre travelled

  template <class V>
  void Visit(V& v) {
    v.field("trackedVehicle", trackedVehicle);
    v.field("wheelEnlargementCoefficient", wheelEnlargementCoefficient);
    v.field("textureOffsetSpeedCoefficient", textureOffsetSpeedCoefficient);
  }
};

class Tracks : public TracksSettings {
 public:
  VehicleController* vc = nullptr;
  float maxLeftRpm = 0, maxRightRpm = 0;        // rpm
  float averageRadius = 0;                      // m
  float leftDistance = 0, rightDistance = 0;    // m
  bool initialized = false;

  void Initialize(VehicleController* v);
};

}  // namespace offroad
