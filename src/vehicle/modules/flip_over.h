#pragma once
// Detects a car lying on its side or roof and turns it back.
#include "vehicle/vehicle_common.h"

namespace offroad {

class VehicleController;

struct FlipOverSettings {
  bool enabled = true;
  bool manual = false;           // recover only when the input asks for it
  float timeout = 3;             // s the car must lie flipped before recovery
  float allowedAngle = 70;       // degrees of tilt from upright that count as flipped
  float maxDetectionSpeed = 1;   // m/s, faster cars are not flipped
  float rotationSpeed = 80;      // degrees per second of the recovery turn

  template <class V>
  void Visit(V& v) {
    v.field("enabled", enabled);
    v.field("manual", manual);
    v.field("timeout", timeout);
    v.field("allowedAngle", allowedAngle);
    v.field("maxDetectionSpeed", maxDetectionSpeed);
    v.field("rotationSpeed", rotationSpeed);
  }
};

class FlipOver : public FlipOverSettings {
 public:
  bool flippedOver = false;
  bool wasFlippedOver = false;
  float timeSinceFlip = 0;      // s
  float timeAfterRecovery = 0;  // s
  VehicleController* vc = nullptr;
  float direction = 0;          // -1, 0 or +1
  bool manualFlipoverInProgress = false;

  void Initialize(VehicleController* v) { vc = v; }
  void Update();
  void DetectFlipOver();
  float VehicleAngle() const;  // degrees between the car's up and the direction opposite gravity
};

}  // namespace offroad
