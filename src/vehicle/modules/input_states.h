#pragma once
// The car's input record: touch input, the desktop driver and the game's
// venues write it, the modules read it.
#include "vehicle/vehicle_common.h"

namespace offroad {

class VehicleController;

// The input record touch input and the desktop input manager write.
class InputStates {
 public:
  bool settable = true;
  float horizontal = 0;  // -1..1, positive steers right
  float vertical = 0;    // -1..1: forward throttle, back brake and, once stopped, reverse
  float clutch = 0;      // 0..1
  float handbrake = 0;   // 0..1
  bool shiftUp = false;
  bool shiftDown = false;
  bool leftBlinker = false, rightBlinker = false, lowBeamLights = false, fullBeamLights = false,
       hazardLights = false, trailerAttachDetach = false, flipOver = false, horn = false;
  VehicleController* vc = nullptr;

  void Initialize(VehicleController* v) { vc = v; }
  float Horizontal() const;
  void SetHorizontal(float v);
  // Reading writes the lamp flags, as the lamps follow what the car reads.
  float Vertical();
  void SetVertical(float v);
  float RawVertical() const;
  float Handbrake() const;
  void SetHandbrake(float v) { handbrake = Mathf::Clamp01(v); }
  float Clutch() const { return clutch; }
  void SetClutch(float v) { clutch = Mathf::Clamp01(v); }
  bool ShiftUp() const;
  void SetShiftUp(bool b) { shiftUp = b; }
  bool ShiftDown() const;
  void SetShiftDown(bool b) { shiftDown = b; }

 private:
  bool CarActive() const;
  void WriteLampFlags(bool getter);
};

}  // namespace offroad
