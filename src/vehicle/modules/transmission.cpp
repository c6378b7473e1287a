/*
 * Chooses gears, converts torque and rpm through the current ratio, and splits drive torque over
 * the axles or tracks. Ratios sit in one list running from deepest reverse through neutral to top
 * gear, and gear is the signed position around neutral. The automatic modes compare engine rpm
 * with shift points recomputed on each Update and go through ShiftInto, whose timer limits how
 * often gears change. TorqueSplit uses the clutch pedal value that UpdateClutch stored, so the
 * clutch has to be updated first.
 */
#include "vehicle/modules/transmission.h"

#include <algorithm>

#include "platform/core/time.h"
#include "platform/math/random.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/wheel_controller.h"

namespace offroad {
namespace {
// Shift timing follows real time, so scaling or pausing game time does not stretch a shift.
float Now() { return float(eng::Time::realtimeSinceStartup); }
float SmoothDampF(float cur, float target, float& vel, float time) {
  return Mathf::SmoothDamp(cur, target, vel, time, Mathf::Infinity, eng::Time::deltaTime);
}
}  // namespace

void Transmission::Initialize(VehicleController* v) {
  vc = v;
  ReconstructGearList();
  // Has to be saved before the next call, which overwrites shiftDuration with a random value
  // around it.
  initialShiftDuration = shiftDuration;
  UpdateRandomShiftDuration();
  UpdateRandomShiftPointAddition();
}

void Transmission::ReconstructGearList() {
  // The reverse ratios go in last first; the authored list stays as it is so
  // that rebuilding never swaps them.
  gears.clear();
  // Reverse {-4, -2} and forward {5, 3} become -2, -4, 0, 5, 3, which puts the first ratio of
  // either list next to neutral.
  gears.reserve(reverseGears.size() + 1 + forwardGears.size());
  for (auto it = reverseGears.rbegin(); it != reverseGears.rend(); ++it) gears.push_back(*it);
  gears.push_back(0.0f);
  for (float g : forwardGears) gears.push_back(g);
}

void Transmission::SetForwardGears(std::vector<float> g) {
  forwardGears = std::move(g);
  ReconstructGearList();
}
void Transmission::SetReverseGears(std::vector<float> g) {
  reverseGears = std::move(g);
  ReconstructGearList();
}

// A randomness of 0.05 on a 3000 rpm target gives an offset within 150 rpm either way.
// AutomaticShift uses the offsets only when dynamicShiftPoint is off.
void Transmission::UpdateRandomShiftPointAddition() {
  float d = shiftPointRandomness * targetShiftDownRPM;
  float u = shiftPointRandomness * targetShiftUpRPM;
  randomShiftDownPointAddition = eng::Random::Range(-d, d);
  randomShiftUpPointAddition = eng::Random::Range(-u, u);
}

void Transmission::UpdateRandomShiftDuration() {
  // Spread around the saved duration, not the last random one, so the value does not drift over
  // many shifts.
  float r = shiftDurationRandomness * initialShiftDuration;
  shiftDuration = initialShiftDuration + eng::Random::Range(-r, r);
}

int Transmission::Gear() {
  // Clamps the stored gear on reading too, because replacing a gear list with a shorter one can
  // leave it out of range.
  gear = Mathf::Clamp(gear, -ReverseGearCount(), ForwardGearCount());
  return gear;
}
void Transmission::SetGear(int g) { gear = Mathf::Clamp(g, -ReverseGearCount(), ForwardGearCount()); }

float Transmission::GetGearRatio(int g) const {
  int i = GearToIndex(g);
  if (i < 0 || i >= int(gears.size())) return 0.0f;
  return gears[i] * gearMultiplier;
}

// Works on the raw list entries, without the gearMultiplier that GetGearRatio applies.
float Transmission::GetMaxGearRatio() const {
  return gears.empty() ? 0.0f : *std::max_element(gears.begin(), gears.end());
}
float Transmission::GetMinGearRatio() const {
  return gears.empty() ? 0.0f : *std::min_element(gears.begin(), gears.end());
}

std::string Transmission::GearName() const {
  if (gear > 0) return std::to_string(gear);
  if (gear == 0) return "N";
  if (ReverseGearCount() == 1) return "R";
  return "R" + std::to_string(-gear);
}

bool Transmission::Shifting() const { return Now() < lastShiftTime + shiftDuration; }
// With a shift of 0.2 s and a ban of 0.5 s, Shifting ends after 0.2 s and the next shift is
// accepted after 0.7 s.
bool Transmission::CanShift() const { return Now() > lastShiftTime + shiftDuration + postShiftBan; }
void Transmission::StartTimer() { lastShiftTime = Now(); }

// A request during the ban is dropped, not queued, so callers must ask again. The new random
// duration is drawn before the timer starts and so already applies to this shift. Without
// startTimer the change neither counts as shifting nor delays the next one.
void Transmission::ShiftInto(int g, bool startTimer) {
  if (!CanShift()) return;
  int old = gear;
  SetGear(g);
  if (gear != 0 && gear != old) {
    UpdateRandomShiftDuration();
    UpdateRandomShiftPointAddition();
  }
  // A shift past the top or the deepest reverse ratio clamps to the gear in
  // use: nothing is shifted, so no shift time cuts the power.
  if (startTimer && gear != old) StartTimer();
}

float Transmission::RPM() const {
  if (vc->axles.empty()) return 0.0f;
  float s = 0;
  for (const Axle& a : vc->axles) s += a.RPM();
  return s / float(vc->axles.size());
}

// Gives the engine speed that a wheel speed would mean in gear g, which lets the shift logic try a
// gear before choosing it.
float Transmission::ReverseTransmitRPM(float rpm, int g) const {
  int i = GearToIndex(g);
  if (i < 0 || i >= int(gears.size())) return 0.0f;
  return std::fabs(gears[i] * rpm * gearMultiplier);
}

float Transmission::TransmitTorque(float t) const { return gear == 0 ? 0.0f : std::fabs(GearRatio() * t); }
float Transmission::ReverseTransmitTorque(float t) const {
  float r = GearRatio();
  return gear == 0 || r == 0 ? 0.0f : std::fabs(t / r);
}
float Transmission::TransmitRPM(float rpm) const {
  float r = GearRatio();
  // Neutral or a zero ratio returns 0 here instead of dividing by it.
  return gear == 0 || r == 0 ? 0.0f : std::fabs(rpm / r);
}

float Transmission::GetMaxSpeedForGear(int) const {
  if (gear == 0) return Mathf::Infinity;
  if (vc->wheels.empty()) return 0.0f;
  float r = 0;
  for (const Wheel* w : vc->wheels) r += w->Radius();
  r /= float(vc->wheels.size());
  return r * TransmitRPM(vc->engine.maxRPM) * 0.105f;
}

void Transmission::Update() {
  if (transmissionType == TransmissionType::Manual)
    ManualShift();
  else
    AutomaticShift();
}

void Transmission::ManualShift() {
  if (vc->input.ShiftUp()) SetGear(Gear() + 1);
  if (vc->input.ShiftDown()) {
    // Blocks only the step from neutral into reverse above 2 m/s; other downshifts pass.
    if (!(Gear() == 0 && vc->Speed() > 2.0f)) SetGear(Gear() - 1);
  }
  // Both requests are cleared once handled, so one press moves one gear.
  vc->input.SetShiftUp(false);
  vc->input.SetShiftDown(false);
}

void Transmission::AutomaticShift() {
  float v = vc->input.Vertical();
  float E = vc->engine.RPM();
  float fv = vc->forwardVelocity;
  float S = vc->Speed();
  const Engine& eng = vc->engine;

  if (reverseType == ReverseType::Auto) {
    allowedToReverse = true;
  } else {
    // Uses the press state of the previous call, so reverse is allowed only on the step where the
    // press begins. Holding the input down until the car stops does not select reverse; it must be
    // released and pressed again.
    allowedToReverse = !reverseHasBeenPressed;
    reverseHasBeenPressed = v < -0.05f;
  }

  float av = std::fabs(v);
  // Rises over about 0.3 s but falls over about 5 s, so the shift points stay high for a while
  // after the driver lifts off.
  smoothedVerticalInput =
      SmoothDampF(smoothedVerticalInput, av, verticalInputChangeVelocity, av > smoothedVerticalInput ? 0.3f : 5.0f);

  if (dynamicShiftPoint) {
    float k = smoothedVerticalInput - 0.5f;
    float s = vc->transform()->forward().y;
    // With a target of 4000 and maxRPM 6000, full input on the level gives 4000 + 0.2 * 6000 =
    // 5200. Climbing raises it further, up to 5700, and the target itself is the floor.
    float up = targetShiftUpRPM + 0.4f * k * eng.maxRPM + s * eng.maxRPM;
    if (up > 0.95f * eng.maxRPM) up = 0.95f * eng.maxRPM;
    if (up < targetShiftUpRPM) up = targetShiftUpRPM;
    float down = targetShiftDownRPM + 0.4f * k * eng.minRPM + s * eng.maxRPM;
    if (down > 1.5f * targetShiftDownRPM) down = 1.5f * targetShiftDownRPM;
    if (down < 1.2f * eng.minRPM) down = 1.2f * eng.minRPM;
    adjustedShiftUpRpm = up;
    adjustedShiftDownRpm = down;
  } else {
    adjustedShiftUpRpm = targetShiftUpRPM + randomShiftUpPointAddition;
    adjustedShiftDownRpm = targetShiftDownRPM + randomShiftDownPointAddition;
  }

  int g = Gear();
  if (g == 0) {
    // Leaving neutral bypasses the shift ban and timer. First gear is accepted while rolling back
    // at up to 1 m/s.
    if (v > 0 && fv >= -1.0f)
      SetGear(1);
    else if (v < 0 && fv <= 0.1f && allowedToReverse)
      SetGear(-1);
  } else if (g < 0) {
    if (v > 0 && S < 1.0f)
      ShiftInto(1, false);
    else if (v == 0 && S < 1.0f)
      ShiftInto(0, false);
    // The gear is read again because the shifts above may have taken the car out of reverse or
    // been refused.
    if (Gear() < 0) {
      if (E > adjustedShiftUpRpm) {
        // Higher reverse gears are more negative, so shifting up subtracts one.
        ShiftInto(Gear() - 1, true);
      } else if (E < adjustedShiftDownRpm) {
        if (Gear() == -1) {
          if (eng.rpmOverflow < -eng.minRPM / 5.0f) ShiftInto(0, true);
        } else {
          ShiftInto(Gear() + 1, true);
        }
      }
    }
  } else if (fv > 0.2f) {
    // A spinning or airborne wheel lets the engine rev without the car going faster, so upshifts
    // wait for grip on all wheels.
    bool allGrounded = true;
    for (const Wheel* w : vc->wheels) allGrounded = allGrounded && w->IsGrounded();
    if (E > adjustedShiftUpRpm && v >= 0 && !vc->wheelSpin && allGrounded) {
      ShiftUp();
    } else if (E > adjustedShiftUpRpm && v >= 0 && !vc->wheelSpin && !allGrounded) {
      // An airborne wheel ends the step.
    } else if (E < adjustedShiftDownRpm) {
      bool skip = false;
      if (vc->tracks.trackedVehicle && !vc->wheels.empty()) {
        int air = 0;
        for (const Wheel* w : vc->wheels) air += w->IsGrounded() ? 0 : 1;
        // A tracked car keeps its gear with more than 40% of its wheels off the ground: 3 of 6
        // holds it, 2 of 6 does not.
        skip = float(air) / float(vc->wheels.size()) > 0.4f;
      }
      if (!skip) ShiftDown();
    }
  } else {
    // Reached in a forward gear at 0.2 m/s or less. Going to reverse starts no timer, while
    // dropping to neutral does. Under positive input the gear is kept unless rpmOverflow falls
    // below minus a fifth of minRPM.
    if (v < -0.05f && allowedToReverse)
      ShiftInto(-1, false);
    else if (v == 0)
      ShiftInto(0, true);
    else if (v < 0 && !allowedToReverse)
      ShiftInto(0, true);
    else if (eng.rpmOverflow < -eng.minRPM / 5.0f)
      ShiftInto(0, true);
  }
}

void Transmission::ShiftUp() {
  if (transmissionType == TransmissionType::AutomaticSequential) {
    ShiftInto(Gear() + 1, true);
    return;
  }
  float R = RPM();
  int F = ForwardGearCount();
  int n = Gear();
  // Skips gears until the engine speed would land in the lower half of the shift band. With five
  // gears starting 5, 3, 2, multiplier 1, a band of 1500 to 4000 and wheels at 900 rpm, first
  // gives 4500 and second 2700, which is under 2750, so it stops at second.
  for (;;) {
    if (n >= F - 1) break;
    float rn = ReverseTransmitRPM(R, n);
    if (adjustedShiftDownRpm < rn && rn < (adjustedShiftDownRpm + adjustedShiftUpRpm) * 0.5f) break;
    if (ReverseTransmitRPM(R, n + 1) < adjustedShiftDownRpm) break;
    ++n;
  }
  if (n != Gear()) ShiftInto(n, true);
}

void Transmission::ShiftDown() {
  if (Gear() == 1) {
    // First gear drops to neutral only when the car is nearly still and the input is released.
    if (vc->Speed() < 0.8f && std::fabs(vc->input.Vertical()) < 0.05f) ShiftInto(0, true);
    return;
  }
  if (transmissionType == TransmissionType::AutomaticSequential) {
    ShiftInto(Gear() - 1, true);
    return;
  }
  float R = RPM();
  // Walks down to the lowest forward gear that keeps the engine at or under the upshift point,
  // then makes the whole change as one shift.
  int n = Gear();
  while (n - 1 >= 1 && ReverseTransmitRPM(R, n - 1) <= adjustedShiftUpRpm) --n;
  if (n != Gear()) ShiftInto(n, true);
}

void Transmission::UpdateClutch() {
  addedClutchRPM = 0;
  float v = vc->input.Vertical();
  if (automaticClutch) {
    float p = 0;
    // Manual drives reverse with positive input, Automatic with negative, hence the separate
    // cases.
    bool launch = (transmissionType == TransmissionType::Automatic && gear == -1 && v < 0) ||
                  (transmissionType == TransmissionType::Manual && gear == -1 && v > 0) || (gear == 1 && v > 0);
    // The pedal follows the shortfall from the target: 500 rpm against 2000 at full input gives
    // 0.75, easing to 0 as the car gathers speed.
    if (launch && targetClutchRPM > 0)
      p = Mathf::Clamp01((targetClutchRPM - std::fabs(RPM() * GearRatio())) / targetClutchRPM) * std::fabs(v);
    clutchPedalPressedPercent = p;
    addedClutchRPM = (1.0f - clutchEngagementCurve.Evaluate(p)) * targetClutchRPM;
  } else {
    clutchPedalPressedPercent = vc->input.Clutch();
    addedClutchRPM = (1.0f - clutchEngagementCurve.Evaluate(clutchPedalPressedPercent)) *
                     (vc->engine.maxRPM - vc->engine.minRPM) * std::fabs(v);
  }
}

void Transmission::TorqueSplit(float torque, float topRPM) {
  float v = vc->input.Vertical();
  if (transmissionType == TransmissionType::Manual) {
    // Manual drives on positive input in any gear; the automatic modes need the input's sign to
    // match the gear.
    if (v < 0) torque = 0;
  } else if (gear == 0 || (gear < 0 && v > 0) || (gear > 0 && v < 0)) {
    torque = 0;
  }
  if (!automaticClutch) torque *= clutchEngagementCurve.Evaluate(clutchPedalPressedPercent);
  // TransmitTorque returns a magnitude, so the direction for reverse is put in here.
  if (gear < 0) torque = -torque;

  if (vc->tracks.trackedVehicle) {
    // Each side gets half the torque, shared among its grounded wheels: 1000 with two on the left
    // and four on the right gives 250 and 125 each. A side with no contact passes its half to
    // nobody.
    int nl = 0, nr = 0;
    for (Wheel* w : vc->wheels) {
      if (!w->IsGrounded()) continue;
      if (w->wheelController->VehicleSide() < 0) ++nl; else ++nr;
    }
    for (Wheel* w : vc->wheels) {
      if (!w->IsGrounded()) continue;
      bool left = w->wheelController->VehicleSide() < 0;
      int n = left ? nl : nr;
      if (n > 0) w->SetMotorTorque(torque * 0.5f / float(n));
    }
    return;
  }

  float P = 0;
  for (Axle& a : vc->axles) P += a.powerCoefficient;
  for (Axle& a : vc->axles) a.SetBias(0);
  switch (differentialType) {
    case DifferentialType::Equal:
      for (Axle& a : vc->axles) a.SetBias(P != 0 ? a.powerCoefficient / P : 0.0f);
      break;
    case DifferentialType::Open: {
      float W = 0;
      // The faster axle takes the larger share: 100 and 300 rpm with equal coefficients give 0.25
      // and 0.75.
      for (Axle& a : vc->axles) W += a.SmoothRPM() * a.powerCoefficient;
      for (Axle& a : vc->axles) a.SetBias(W != 0 ? a.SmoothRPM() * a.powerCoefficient / W : 0.0f);
      break;
    }
    case DifferentialType::LimitedSlip:
    case DifferentialType::Locking: {
      float T = 0;
      for (Axle& a : vc->axles) T += a.SmoothRPM();
      for (Axle& a : vc->axles) {
        // Favours the slower axle: 100 and 300 rpm give 0.75 and 0.25. Locking raises these to the
        // eighth power, which leaves nearly everything with the slower one.
        a.bias = T != 0 ? 1.0f - a.SmoothRPM() / T : 0.0f;
        if (differentialType == DifferentialType::Locking) a.bias = std::pow(a.bias, 8.0f);
      }
      float W = 0;
      // Weighting by powerCoefficient and dividing by the sum brings the shares back to a total of
      // 1.
      for (Axle& a : vc->axles) W += a.bias * a.powerCoefficient;
      for (Axle& a : vc->axles) a.SetBias(W != 0 ? a.bias * a.powerCoefficient / W : 0.0f);
      break;
    }
  }
  for (Axle& a : vc->axles) {
    a.bias = Finite(a.bias);
    if (a.IsPowered()) a.TorqueSplit(torque * a.bias, topRPM);
  }
}

}  // namespace offroad
