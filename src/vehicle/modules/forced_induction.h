#pragma once
// The turbocharger of the engine: spools with engine speed and load and
// multiplies the power while spooled.
#include "vehicle/debug/marked_fields.h"
#include "vehicle/vehicle_common.h"

namespace offroad {

class VehicleController;

struct ForcedInductionSettings {
  bool useForcedInduction = true;
  float spoolUpTime = 1.0f;             // s, smoothing time of spooling up (down takes 0.4 of it)
  float maxPowerGainMultiplier = 0.4f;  // fraction of power added at full spool
  float maxRPM = 120000.0f;             // rpm, turbine speed at full spool

  template <class V>
  void Visit(V& v) {
    v.field("useForcedInduction", useForcedInduction);
    v.field("spoolUpTime", spoolUpTime);
    v.field("maxPowerGainMultiplier", maxPowerGainMultiplier);
    v.field("maxRPM", maxRPM);
  }
};

class ForcedInduction : public ForcedInductionSettings {
 public:
  bool flutterSoundFlag = false;  // raised here, cleared by the turbo flutter sound
  float spoolVelocity = 0;        // smoothing state
  float rpm = 0;                  // turbine speed, rpm
  int prevGear = 0;
  float prevEngineRPMPercent = 0;
  float prevVerticalInput = 0;
  VehicleController* vc = nullptr;

  void Initialize(VehicleController* v) { vc = v; }
  void Update();
  float SpoolPercent() const { return maxRPM != 0 ? rpm / maxRPM : 0.0f; }
  float PowerGainMultiplier() const {
    return useForcedInduction ? 1.0f + SpoolPercent() * maxPowerGainMultiplier : 1.0f;
  }

  template <class R>
  void Marked(R& r) {
    r.setting("useForcedInduction", useForcedInduction, ShowInSettings());
    r.setting("maxPowerGainMultiplier", maxPowerGainMultiplier, ShowInSettings("powerGain", 0, 2, 0.05f));
    r.telemetry("SpoolPercent", SpoolPercent());
    r.telemetry("PowerGain", PowerGainMultiplier());
  }
};

}  // namespace offroad
