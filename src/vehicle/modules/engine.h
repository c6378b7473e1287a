#pragma once
// The engine: engine speed, throttle through the power curve, the timed start
// and stop, and the fuel cuts at the rev limit and the gear's top speed.
#include "vehicle/debug/marked_fields.h"
#include "vehicle/modules/forced_induction.h"
#include "vehicle/vehicle_common.h"

namespace offroad {

class VehicleController;

struct EngineSettings {
  bool runOnStartup = false;  // start at Initialize
  bool runOnEnable = true;    // start when the car is activated
  bool stopOnDisable = true;  // stop when the car is suspended
  float minRPM = 600;         // rpm, idle
  float maxRPM = 5000;        // rpm, rev limit
  float maxPower = 150;       // kW, peak; the upgrades overwrite it
  float baseMaxPower = 0;     // kW, kept with the engine's data; the step does not read it
  float maxRpmChange = 10000;     // rpm per second at a power-curve value of 1
  float throttleSmoothing = 0.2f;  // s, smoothing time of a rising throttle
  // Power fraction (0..1) over rpm / maxRPM; flat tangents, ends held.
  AnimationCurve powerCurve = FlatCurve({{0.0f, 0.0f}, {0.75f, 1.0f}, {1.0f, 0.92f}});
  float startDuration = 1;          // s of real time; Initialize and Start take it from the start sound
  float stopDuration = 1;           // s of real time
  float fuelCutoffDuration = 0.01f;  // s of real time one fuel cut lasts

  template <class V>
  void Visit(V& v) {
    v.field("runOnStartup", runOnStartup);
    v.field("runOnEnable", runOnEnable);
    v.field("stopOnDisable", stopOnDisable);
    v.field("minRPM", minRPM);
    v.field("maxRPM", maxRPM);
    v.field("maxPower", maxPower);
    v.field("baseMaxPower", baseMaxPower);
    v.field("maxRpmChange", maxRpmChange);
    v.field("throttleSmoothing", throttleSmoothing);
    v.field("powerCurve", powerCurve);
    v.field("startDuration", startDuration);
    v.field("stopDuration", stopDuration);
    v.field("fuelCutoffDuration", fuelCutoffDuration);
  }
};

class Engine : public EngineSettings {
 public:
  bool starting = false;   // the start sequence runs
  bool stopping = false;   // the stop sequence runs
  bool isRunning = true;   // cleared by Initialize
  bool wasRunning = false;
  float rpm = 0;           // engine speed while running, rpm
  float prevRpm = 0;
  float rpmOverflow = 0;   // rpm past a limit this step: + above maxRPM, - below minRPM
  float power = 0;         // kW produced this step
  float throttle = 0;      // 0..1 after smoothing
  float prevThrottle = 0;
  float throttleVelocity = 0;
  float startedTime = -1;  // real time of the last start, s
  float stoppedTime = -1;  // real time of the last stop, s
  float fuelCutoffStart = 0;
  ForcedInduction forcedInduction;
  VehicleController* vc = nullptr;

  void Initialize(VehicleController* v);
  void Start();
  void Stop();
  void Toggle();
  void Update();
  void StartFuelCutoff();
  bool FuelCutoff() const;
  float RPM() const;
  float RPMPercent() const;
  float StartingPercent() const;
  float StoppingPercent() const;
  float Torque() const;  // N m
  float Power() const { return power; }
  float PowerInHP() const { return power * 1.341f; }
  bool IsRunning() const { return isRunning; }
  float RpmOverflow() const { return rpmOverflow; }
  float TcsPowerReduction() const;
  void SetTcsPowerReduction(float v);
  float TotalPowerReduction() const;

  template <class V>
  void Visit(V& v) {
    EngineSettings::Visit(v);
    v.field("forcedInduction", forcedInduction);
  }

  // Tuning and telemetry (vehicle/debug/marked_fields.h).
  template <class R>
  void Marked(R& r) {
    r.setting("minRPM", minRPM, ShowInSettings(300, 2000, 50));
    r.setting("maxRPM", maxRPM, ShowInSettings(2000, 12000, 100));
    r.setting("maxPower", maxPower, ShowInSettings(10, 1000, 10));
    r.telemetry("RPM", RPM());
    r.telemetry("Power", Power());
    r.telemetry("Torque", Torque());
    r.telemetry("Throttle", throttle);
    r.telemetry("IsRunning", IsRunning());
  }
};

}  // namespace offroad
