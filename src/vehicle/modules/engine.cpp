/*
 * Each Update settles the timed start and stop, holds rpm between idle and the limit, moves it
 * toward the throttle or the wheels, and then works out the power. Start and Stop flip isRunning
 * and stamp the time; Update runs the sequences out against that clock. The rpm field may lie past
 * a limit until the next Update, so RPM() clamps it for readers. A fuel cut is only a time stamp:
 * power stays 0 until it expires.
 */
#include "vehicle/modules/engine.h"

#include "platform/audio/audio.h"
#include "platform/core/time.h"
#include "vehicle/vehicle_controller.h"

namespace offroad {
namespace {
// Start, stop and fuel-cut timings run on real time, so they go on while the
// game is paused; headless runs read the simulated clock here.
float Now() { return float(eng::Time::realtimeSinceStartup); }
}  // namespace

void Engine::Initialize(VehicleController* v) {
  vc = v;
  forcedInduction.Initialize(v);
  starting = stopping = isRunning = wasRunning = false;
  if (auto c = vc->sound.engineStartStopComponent.Clip()) startDuration = 0.9f * c->length;
  if (runOnStartup) Start();
}

void Engine::Start() {
  bool broken = vc->damage.enabled && vc->damage.allowedDamage > 0 &&
                Mathf::Clamp01(vc->damage.damage / vc->damage.allowedDamage) == 1.0f;
  EngineStartStopComponent& s = vc->sound.engineStartStopComponent;
  if (!vc->fuel.HasFuel() || broken) {
    // The starter cranks, once per attempt: not again while it still sounds.
    s.PlayCrank();
    isRunning = false;
    return;
  }
  wasRunning = isRunning;
  isRunning = true;
  // Calling this on a running engine leaves startedTime alone, so the start sequence does not
  // replay.
  if (!wasRunning) {
    startedTime = Now();
    // The start sequence lasts as long as the start sound (0.9 of its first
    // clip), whatever clip the source last played; instant without clips.
    startDuration = s.Clip() ? 0.9f * s.Clip()->length : 0.0f;
  }
}

void Engine::Stop() {
  wasRunning = isRunning;
  isRunning = false;
  stopping = true;
  stoppedTime = Now();
}

void Engine::Toggle() {
  if (isRunning)
    Stop();
  else
    Start();
}

void Engine::StartFuelCutoff() { fuelCutoffStart = Now(); }
bool Engine::FuelCutoff() const { return Now() < fuelCutoffStart + fuelCutoffDuration; }

float Engine::StartingPercent() const {
  if (startedTime < 0) return 1.0f;
  if (!(startDuration > 0)) return 1.0f;
  return Mathf::Clamp01((Now() - startedTime) / startDuration);
}

float Engine::StoppingPercent() const {
  if (stoppedTime < 0) return 1.0f;
  if (!(stopDuration > 0)) return 1.0f;
  return Mathf::Clamp01((Now() - stoppedTime) / stopDuration);
}

// During the two sequences the speed is a ramp below idle and not the rpm field: with minRPM 600,
// a quarter of the way into a start it reads 150, and a quarter into a stop 450.
float Engine::RPM() const {
  if (starting) return StartingPercent() * minRPM;
  if (stopping) return (1.0f - StoppingPercent()) * minRPM;
  if (isRunning) return Mathf::Clamp(rpm, minRPM, maxRPM);
  return 0.0f;
}

float Engine::RPMPercent() const {
  float span = maxRPM - minRPM;
  if (!(span > 0)) return 0.0f;
  return Mathf::Clamp01((RPM() - minRPM) / span);
}

float Engine::Torque() const {
  float r = RPM();
  return r > 0 ? 9548.0f * power / r : 0.0f;
}

float Engine::TcsPowerReduction() const { return vc->drivingAssists.tcs.powerReduction; }
void Engine::SetTcsPowerReduction(float v) { vc->drivingAssists.tcs.powerReduction = Mathf::Clamp01(v); }
float Engine::TotalPowerReduction() const {
  return Mathf::Clamp01(TcsPowerReduction() + vc->trailer.NoTrailerPowerReduction());
}

void Engine::Update() {
  float now = Now();
  if (isRunning && !wasRunning) {
    startedTime = now;
    wasRunning = true;
    starting = true;
    stopping = false;
  }
  if (starting && now > startedTime + startDuration) starting = false;
  if (stopping && now > stoppedTime + stopDuration) stopping = false;

  Transmission& t = vc->transmission;
  if (!isRunning) {
    rpm = prevRpm = rpmOverflow = 0;
  } else {
    float c = powerCurve.Evaluate(maxRPM != 0 ? rpm / maxRPM : 0.0f);
    forcedInduction.Update();
    rpmOverflow = 0;
    prevRpm = rpm;
    t.UpdateClutch();
    if (rpm > maxRPM) {
      rpmOverflow = rpm - maxRPM;
      rpm = maxRPM;
      StartFuelCutoff();
    } else if (rpm < minRPM) {
      // This also lifts a fresh start from 0 to idle. The default curve is 0 at rpm 0, so without
      // the lift delta would stay 0 and the engine could not rev up.
      rpmOverflow = rpm - minRPM;
      rpm = minRPM;
    }
    float delta = maxRpmChange * eng::Time::fixedDeltaTime * c;
    int g = t.Gear();
    bool shifting = t.Shifting();
    // Here the throttle alone moves rpm; with no throttle, during a shift or in a fuel cut it
    // falls at the full rate. With c at 1 and a 0.02 s step, delta is 200 rpm.
    if (g == 0 || shifting || vc->wheelsIsNotOnGround) {
      float th = Mathf::Clamp01(vc->input.Vertical());
      if (th == 0 || shifting || FuelCutoff()) th = -1;
      rpm += delta * th;
    } else {
      // In gear rpm follows the wheels, but by no more than delta from prevRpm, so a jump in wheel
      // speed is spread over several steps.
      float target = Mathf::Max(t.ReverseRPM() + t.addedClutchRPM, minRPM);
      rpm = Mathf::Clamp(target, prevRpm - delta, prevRpm + delta);
    }
    if (g != 0 && vc->Speed() > t.GetMaxSpeedForGear(g)) StartFuelCutoff();
  }

  prevThrottle = throttle;
  power = 0;
  // Leaving here keeps throttle as it was, so smoothing resumes from that value once power
  // returns.
  if (starting || stopping || !isRunning || FuelCutoff() || t.Shifting()) return;

  float v = vc->input.Vertical();
  if (v > prevThrottle) {
    throttle = Mathf::SmoothDamp(prevThrottle, v, throttleVelocity, throttleSmoothing, Mathf::Infinity,
                                 eng::Time::deltaTime);
  } else {
    throttle = v;
    throttleVelocity = 0;
  }
  int g = t.gear;
  // In reverse the back pedal drives unless the gearbox is manual, where the forward pedal does:
  // at gear -1 and throttle -0.8, a ends as 0.8, or 0 for a manual.
  float s = t.transmissionType == TransmissionType::Manual ? (g < 0 ? -1.0f : 1.0f) : 1.0f;
  float a = g < 0 ? -throttle : throttle;
  a = Mathf::Clamp01(s * a);
  power = (1.0f - TotalPowerReduction()) * std::fabs(a * powerCurve.Evaluate(RPM() / maxRPM) * maxPower) *
          forcedInduction.PowerGainMultiplier();
  if (vc->damage.enabled && vc->damage.performanceDegradation) {
    // The square keeps light damage cheap: half damage leaves 0.85 of the power, full damage 0.4.
    float d = vc->damage.DamagePercent();
    power *= 1.0f - 0.6f * d * d;
  }
  power = Finite(power);
}

}  // namespace offroad
