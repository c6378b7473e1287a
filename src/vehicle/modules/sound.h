#pragma once
// The car's sound as far as the vehicle step and the engine use it today; a
// stand-in until the car's sound is built.
#include <vector>

#include "vehicle/vehicle_common.h"

namespace offroad {

class VehicleController;

// One sound of the car with the clips it may play; lengths in seconds.
struct SoundComponent {
  std::vector<float> clipLengths;  // scene data: the clips' lengths, first clip first
  int currentClip = -1;            // the source's clip, -1 for none
  bool playing = false;
  int playCount = 0;

  bool HasClip() const { return !clipLengths.empty(); }
  float CurrentClipLength() const {
    return currentClip >= 0 && currentClip < int(clipLengths.size()) ? clipLengths[currentClip] : 0.0f;
  }
  void PlayOnce() {
    if (!HasClip()) return;
    if (currentClip < 0) currentClip = 0;
    playing = true;
    ++playCount;
  }
  template <class V>
  void Visit(V& v) {
    v.field("clipLengths", clipLengths);
  }
};

struct CrashComponent {
  int playCount = 0;
  VehicleController* lastCar = nullptr;
  void Play(VehicleController* vc) {
    lastCar = vc;
    ++playCount;
  }
};

class Sound {
 public:
  bool enabled = true;
  SoundComponent engineStartStopComponent;
  CrashComponent crashComponent;
  VehicleController* vc = nullptr;

  void Initialize(VehicleController* v) { vc = v; }
  void Update() {}
  void Enable() { enabled = true; }
  void Disable() { enabled = false; }
  template <class V>
  void Visit(V& v) {
    v.field("enabled", enabled);
    v.field("engineStartStopComponent", engineStartStopComponent);
  }
};

}  // namespace offroad
