// The engine step's power, the automatic gearbox's gear search and clutch,
// and the brake step's figures, each on a car held in a known state.
#include <gtest/gtest.h>

#include <cmath>

#include "car_fixture.h"

namespace offroad {
namespace {

using testing::CarSpec;
using testing::CarWorld;

// A running engine whose speed stays where it is put (no rpm change per
// step) and whose throttle follows the input at once.
void HoldEngine(VehicleController& vc, float rpm, float throttle) {
  Engine& e = vc.engine;
  e.maxRpmChange = 0;
  e.isRunning = e.wasRunning = true;
  e.starting = e.stopping = false;
  e.rpm = rpm;
  e.throttle = throttle;
  e.fuelCutoffStart = -100;
  vc.transmission.lastShiftTime = -100;
  vc.input.SetVertical(throttle);
}

// power = (1 - reduction) x |a x curve(rpm / maxRPM) x maxPower| x turbo
// x (1 - 0.6 d^2), a the throttle signed by gear and box type.
TEST(Engine, StepPowerFollowsThrottleCurveTurboAndReductions) {
  struct Case {
    const char* name;
    TransmissionType type;
    int gear;
    float vertical, rpm;
    bool spooled;
    float tcs, damage;  // traction-control reduction; damage / allowed damage
    float expectedKw;
  };
  const auto Seq = TransmissionType::AutomaticSequential;
  const auto Man = TransmissionType::Manual;
  const Case cases[] = {
      {"peak of the curve", Seq, 1, 1, 3750, false, 0, 0, 150},
      {"rev limit", Seq, 1, 1, 5000, false, 0, 0, 138},
      {"half throttle", Seq, 1, 0.5f, 3750, false, 0, 0, 75},
      {"idle, flat-tangent curve", Seq, 1, 1, 600, false, 0, 0, 150 * (3 * 0.16f * 0.16f - 2 * 0.16f * 0.16f * 0.16f)},
      {"turbo spooled at the peak", Seq, 1, 1, 3750, true, 0, 0, 210},
      {"turbo spooled at the limit", Seq, 1, 1, 5000, true, 0, 0, 193.2f},
      {"automatic reverse pulled back", Seq, -1, -1, 3750, false, 0, 0, 150},
      {"automatic reverse pushed forward", Seq, -1, 1, 3750, false, 0, 0, 0},
      {"automatic forward pulled back", Seq, 1, -1, 3750, false, 0, 0, 0},
      {"manual reverse pushed forward", Man, -1, 1, 3750, false, 0, 0, 150},
      {"manual reverse pulled back", Man, -1, -1, 3750, false, 0, 0, 0},
      {"traction control takes a quarter", Seq, 1, 1, 3750, false, 0.25f, 0, 112.5f},
      {"half damaged", Seq, 1, 1, 3750, false, 0, 0.5f, 150 * (1 - 0.6f * 0.25f)},
      {"fully damaged", Seq, 1, 1, 3750, false, 0, 1, 150 * 0.4f},
  };
  CarSpec s;
  CarWorld w(s);
  ASSERT_TRUE(w.loaded);
  w.Frames(3);
  VehicleController& vc = *w.vc;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vc.transmission.transmissionType = c.type;
    vc.transmission.gear = c.gear;
    ForcedInduction& fi = vc.engine.forcedInduction;
    fi.useForcedInduction = c.spooled;
    fi.rpm = c.spooled ? fi.maxRPM : 0;
    fi.spoolUpTime = 1e6f;  // stays spooled over the step
    fi.spoolVelocity = 0;
    vc.load = 1;
    vc.engine.SetTcsPowerReduction(c.tcs);
    vc.damage.enabled = vc.damage.performanceDegradation = c.damage > 0;
    vc.damage.allowedDamage = 1000;
    vc.damage.damage = c.damage * 1000;
    HoldEngine(vc, c.rpm, c.vertical);
    vc.engine.Update();
    EXPECT_NEAR(vc.engine.power, c.expectedKw, 0.01f);
    EXPECT_NEAR(vc.engine.Torque(), 9548 * c.expectedKw / std::max(c.rpm, 600.0f), 0.05f);
  }
  // No power while the gearbox shifts, during a fuel cut or while starting.
  HoldEngine(vc, 3750, 1);
  vc.transmission.gear = 1;
  vc.damage.enabled = false;
  vc.engine.SetTcsPowerReduction(0);
  vc.transmission.StartTimer();
  vc.engine.Update();
  EXPECT_EQ(vc.engine.power, 0) << "shifting";
  HoldEngine(vc, 3750, 1);
  vc.engine.StartFuelCutoff();
  vc.engine.Update();
  EXPECT_EQ(vc.engine.power, 0) << "fuel cut";
}

// The automatic box: `Automatic` searches for the gear that puts the engine
// between the down-shift point and half way to the up-shift point (never
// past gear F - 1), or steps down while the lower gear stays under the
// up-shift point; `AutomaticSequential` goes one gear at a time.
TEST(Transmission, AutomaticGearSearch) {
  struct Case {
    const char* name;
    TransmissionType type;
    int gear;
    float engineRpm, wheelRpm, vertical;
    int expected;
  };
  const auto Auto = TransmissionType::Automatic;
  const auto Seq = TransmissionType::AutomaticSequential;
  // Ratios 8, 5.5, 4, 3, 2.2, 1.7, 1.3; points: up 3600, down 1400.
  const Case cases[] = {
      {"first gear already fits", Auto, 1, 4000, 250, 1, 1},          // 8 x 250 = 2000
      {"skips second", Auto, 1, 4000, 500, 1, 3},                      // 4 x 500 = 2000
      {"skips to fifth", Auto, 1, 4000, 1000, 1, 5},                   // 2.2 x 1000 = 2200
      {"stops at sixth, short of top", Auto, 1, 4000, 3000, 1, 6},
      {"from third", Auto, 3, 4000, 1000, 1, 5},
      {"sequential: one gear up", Seq, 1, 4000, 3000, 1, 2},
      {"down to first", Auto, 6, 1000, 300, 1, 1},                     // 8 x 300 = 2400 <= 3600
      {"down to second", Auto, 6, 1000, 500, 1, 2},                    // 8 x 500 = 4000 > 3600
      {"sequential: one gear down", Seq, 6, 1000, 300, 1, 5},
      {"first to neutral when rolling to a stop", Auto, 1, 1000, 10, 0, 0},
      {"between the points nothing changes", Auto, 3, 2500, 600, 1, 3},
  };
  CarWorld w(CarSpec{});
  ASSERT_TRUE(w.loaded);
  w.Frames(30);
  VehicleController& vc = *w.vc;
  Transmission& t = vc.transmission;
  t.dynamicShiftPoint = false;
  t.randomShiftUpPointAddition = t.randomShiftDownPointAddition = 0;
  t.shiftPointRandomness = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    t.transmissionType = c.type;
    t.gear = c.gear;
    HoldEngine(vc, c.engineRpm, c.vertical);
    vc.forwardVelocity = c.vertical == 0 ? 0.5f : 10.0f;
    vc.wheelSpin = false;
    for (WheelController* wc : w.wc) {
      ASSERT_TRUE(wc->isGrounded());
      wc->wheel.rpm = c.wheelRpm;
    }
    t.Update();
    EXPECT_EQ(t.Gear(), c.expected);
    EXPECT_FLOAT_EQ(t.adjustedShiftUpRpm, 3600);
    EXPECT_FLOAT_EQ(t.adjustedShiftDownRpm, 1400);
    if (c.expected != c.gear) EXPECT_TRUE(t.Shifting()) << "a timed shift";
  }
}

// The automatic clutch slips on a launch: p = clamp01((1500 - engine speed
// the wheels impose) / 1500) x |v|, and the engine gains (1 - c(p)) x 1500
// rpm with c(p) = 1 - (3p^2 - 2p^3). The pedal clutch adds
// (1 - c(pedal)) x (maxRPM - minRPM) x |v|.
TEST(Transmission, ClutchSlipOnLaunch) {
  struct Case {
    const char* name;
    TransmissionType type;
    bool automaticClutch;
    int gear;
    float vertical, wheelRpm, pedal;
    float expectedPedal, expectedAdded;
  };
  const auto Auto = TransmissionType::Automatic;
  const auto Seq = TransmissionType::AutomaticSequential;
  const auto Man = TransmissionType::Manual;
  const Case cases[] = {
      {"launch from rest", Seq, true, 1, 1, 0, 0, 1, 1500},
      {"wheels at half the clutch speed", Seq, true, 1, 1, 750.0f / 8, 0, 0.5f, 750},
      {"half throttle from rest", Seq, true, 1, 0.5f, 0, 0, 0.5f, 750},
      {"no slip in second", Seq, true, 2, 1, 0, 0, 0, 0},
      {"no slip once the wheels are up to speed", Seq, true, 1, 1, 200, 0, 0, 0},
      {"automatic reverse, pulled back", Auto, true, -1, -1, 0, 0, 1, 1500},
      {"sequential reverse: no launch slip", Seq, true, -1, -1, 0, 0, 0, 0},
      {"manual reverse, pushed forward", Man, true, -1, 1, 0, 0, 1, 1500},
      {"pedal half down, full throttle", Man, false, 1, 1, 0, 0.5f, 0.5f, 0.5f * 4400},
      {"pedal up", Man, false, 1, 1, 0, 0, 0, 0},
  };
  CarWorld w(CarSpec{});
  ASSERT_TRUE(w.loaded);
  w.Frames(3);
  VehicleController& vc = *w.vc;
  Transmission& t = vc.transmission;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    t.transmissionType = c.type;
    t.automaticClutch = c.automaticClutch;
    t.gear = c.gear;
    vc.input.SetVertical(c.vertical);
    vc.input.SetClutch(c.pedal);
    for (WheelController* wc : w.wc) wc->wheel.rpm = c.wheelRpm;
    t.UpdateClutch();
    EXPECT_NEAR(t.ClutchPercent(), c.expectedPedal, 1e-5f);
    EXPECT_NEAR(t.AddedClutchRPM(), c.expectedAdded, 1e-2f);
  }
}

// The brake step on a car put in each state by hand (f = 1 from 0.02 m/s).
TEST(Brakes, StepFigures) {
  struct Case {
    const char* name;
    TransmissionType type;
    int gear;
    float forwardVelocity, vertical, handbrake, pitch;  // pitch: degrees, nose down
    float expected[4];                                  // N m per wheel, front left first
  };
  const auto Seq = TransmissionType::AutomaticSequential;
  const auto Man = TransmissionType::Manual;
  const Case cases[] = {
      {"parked in neutral on the level", Seq, 0, 0, 0, 0, 0, {5000, 5000, 5000, 5000}},
      {"rolling on the level, no input", Seq, 1, 5, 0, 0, 0, {120, 120, 120, 120}},
      {"in gear, rolling down 20 degrees", Man, 1, 2, 0, 0, 20, {1620, 1620, 1620, 1620}},
      {"in gear, at rest facing down 20 degrees", Man, 1, 0, 0, 0, 20, {1620, 1620, 1620, 1620}},
      {"in gear, at rest facing up 20 degrees", Man, 1, 0, 0, 0, -20, {1620, 1620, 1620, 1620}},
      {"in gear, rolling back down 20 degrees facing up", Man, 1, -2, 0, 0, -20, {1620, 1620, 1620, 1620}},
      {"in gear, climbing 20 degrees", Man, 1, 2, 0, 0, -20, {120, 120, 120, 120}},
      {"in gear, rolling down 8 degrees", Man, 1, 2, 0, 0, 8, {120, 120, 120, 120}},
      {"handbrake at speed", Seq, 1, 5, 0, 1, 0, {120, 120, 5000, 5000}},
      {"manual above the gear's top speed", Man, 1, 30, 0, 0, 0, {800, 800, 800, 800}},
      {"automatic above it is not braked", Seq, 1, 30, 0, 0, 0, {120, 120, 120, 120}},
  };
  CarWorld w(CarSpec{});
  ASSERT_TRUE(w.loaded);
  w.Frames(3);
  VehicleController& vc = *w.vc;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vc.transmission.transmissionType = c.type;
    vc.transmission.gear = c.gear;
    vc.forwardVelocity = c.forwardVelocity;
    vc.input.SetVertical(c.vertical);
    vc.input.SetHandbrake(c.handbrake);
    w.go->transform()->SetRotation(eng::Quat::Euler(eng::Vector3(c.pitch, 0, 0)));
    for (WheelController* wc : w.wc) wc->maxPutDownForce = 4000;  // 4000 x 0.5 x 0.4 = 800 N m
    vc.brakes.intensity = 0;
    vc.brakes.Update(&vc);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(w.wc[k]->brakeTorque(), c.expected[k], 1e-2f) << "wheel " << k;
  }
}

}  // namespace
}  // namespace offroad
