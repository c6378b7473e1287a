// The car's modules and the wheel's set-up: formulas with worked figures, and
// the faults mended on the way (guarded divisions, gear list, bounds, latch).
#include <gtest/gtest.h>

#include <cmath>

#include "car_fixture.h"
#include "platform/audio/audio.h"
#include "platform/log/log.h"
#include "platform/physics/physics.h"
#include "vehicle/ground_detection.h"
#include "vehicle/vehicle_host.h"

namespace offroad {
namespace {

using testing::CarSpec;
using testing::CarWorld;

// One NaN or infinity in a single component is enough to fail, so a vector cannot pass on its two
// good parts.
bool Finite3(const eng::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The list holds the reverse ratios back to front, then 0 for neutral, then the forward ratios, so
// a gear's index is the gear plus the number of reverse gears. With {-5, -4}, gear -1 sits at
// index 1 and reads -5, and gear -2 sits at index 0 and reads -4.
TEST(Transmission, GearListKeepsTheAuthoredReverseOrder) {
  Transmission t;
  t.reverseGears = {-5, -4};
  t.ReconstructGearList();
  t.ReconstructGearList();  // a rebuild must not swap the reverse ratios
  EXPECT_EQ(t.reverseGears, (std::vector<float>{-5, -4}));
  EXPECT_EQ(t.gears, (std::vector<float>{-4, -5, 0, 8, 5.5f, 4, 3, 2.2f, 1.7f, 1.3f}));
  EXPECT_FLOAT_EQ(t.GetGearRatio(-1), -5) << "first reverse gear is the first authored ratio";
  EXPECT_FLOAT_EQ(t.GetGearRatio(-2), -4);
  // The setter rebuilds the list by itself. With one reverse ratio the offset drops to 1, so gear
  // 7 moves to index 8, the last of nine entries.
  t.SetReverseGears({-5});
  EXPECT_EQ(t.gears, (std::vector<float>{-5, 0, 8, 5.5f, 4, 3, 2.2f, 1.7f, 1.3f}));
  EXPECT_EQ(t.GearToIndex(-1), 0);
  EXPECT_EQ(t.GearToIndex(7), 8);
  // A gear outside the list is clamped to the nearest end: 12 becomes 7, the top gear, and -3
  // becomes -1, the only reverse gear left.
  t.SetGear(12);
  EXPECT_EQ(t.Gear(), 7);
  t.SetGear(-3);
  EXPECT_EQ(t.Gear(), -1);
  EXPECT_EQ(t.GearName(), "R");
  t.SetGear(0);
  EXPECT_EQ(t.GearName(), "N");
  EXPECT_FLOAT_EQ(t.GetGearRatio(99), 0) << "an index past the list reads no ratio";
}

// In its top gear an automatic box has nowhere to shift to: revving past the
// up-shift point starts no shift, so the power is never cut for one.
TEST(Transmission, TopGearStartsNoShift) {
  // Both automatic types are run because they pick gears differently, one step at a time or by
  // search, and each needs its own stop at the end of the list.
  for (const char* type : {"AutomaticSequential", "Automatic"}) {
    CarSpec s;
    s.transmissionType = type;
    s.forwardGears = {8};
    s.turbo = false;
    CarWorld w(s);
    ASSERT_TRUE(w.loaded);
    w.Seconds(1.0f);
    int shifting = 0, revved = 0;
    // The division truncates to 352 steps, about six seconds, which gives the engine time to rev
    // past the shift point.
    for (int i = 0; i < int(6 / 0.017f); ++i) {
      w.vc->input.SetVertical(1);
      w.Frames(1);
      // Frames in another gear are skipped, since the change into first is a real shift and would
      // be counted wrongly.
      if (w.vc->transmission.Gear() != 1) continue;
      if (w.vc->engine.RPM() > w.vc->transmission.adjustedShiftUpRpm) ++revved;
      if (w.vc->transmission.Shifting()) ++shifting;
    }
    // Without this check the test could pass on an engine that never reached the shift point,
    // where having no shift proves nothing.
    ASSERT_GT(revved, 0) << type << ": the engine passed the up-shift point";
    EXPECT_EQ(shifting, 0) << type;
  }
  // Likewise backing up fast in the only reverse ratio.
  CarSpec s;
  s.turbo = false;
  s.gear = -1;
  CarWorld w(s);
  ASSERT_TRUE(w.loaded);
  w.vc->transmission.SetReverseGears({-20});
  w.Seconds(1.0f);
  // At 12 m/s a 0.4 m wheel turns at about 286 rpm, and the ratio of 20 asks about 5730 rpm of the
  // engine, well past the up-shift point from the start.
  w.rb->SetVelocity({0, 0, -12});
  int shifting = 0, revved = 0;
  for (int i = 0; i < int(6 / 0.017f); ++i) {
    w.vc->input.SetVertical(-1);
    w.Frames(1);
    if (w.vc->transmission.Gear() != -1) continue;
    if (w.vc->engine.RPM() > w.vc->transmission.adjustedShiftUpRpm) ++revved;
    if (w.vc->transmission.Shifting()) ++shifting;
  }
  ASSERT_GT(revved, 0) << "the engine passed the up-shift point in reverse";
  EXPECT_EQ(shifting, 0);
}

TEST(Transmission, MaxSpeedForGear) {
  CarWorld w(CarSpec{});
  ASSERT_TRUE(w.loaded);
  w.Frames(1);
  Transmission& t = w.vc->transmission;
  t.SetGear(0);
  // Neutral has ratio 0, so it must give an unlimited speed and not a division by zero.
  EXPECT_EQ(t.GetMaxSpeedForGear(0), eng::Mathf::Infinity);
  t.SetGear(1);
  // Top speed is radius x maximum engine rpm / ratio x 0.105, where 0.105 turns rpm into radians
  // per second.
  EXPECT_NEAR(t.GetMaxSpeedForGear(1), 0.4f * 5000 / 8 * 0.105f, 1e-3f);  // 26.25 m/s
}

// The bias is the left wheel's share of the torque. At 200 against 100 rpm, limited slip goes from
// 0.8 on the faster wheel at strength 0 to 0.2 at strength 1, while the open type shares by speed,
// 200 / 300. The last case has both wheels at rest and must fall back to an even half, as there is
// no speed to share by.
TEST(Axle, DifferentialSplits) {
  CarWorld w(CarSpec{});
  ASSERT_TRUE(w.loaded);
  w.Frames(1);
  Axle& a = w.vc->axles[1];
  struct Case {
    DifferentialType type;
    float strength, left, right, expectLeft;
  } cases[] = {
      {DifferentialType::LimitedSlip, 1.0f, 200, 100, 0.2f}, {DifferentialType::LimitedSlip, 0.5f, 200, 100, 0.5f},
      {DifferentialType::LimitedSlip, 0.0f, 200, 100, 0.8f}, {DifferentialType::Open, 0.0f, 200, 100, 2.0f / 3.0f},
      {DifferentialType::Equal, 0.0f, 200, 100, 0.5f},       {DifferentialType::Locking, 1.0f, 0, 0, 0.5f},
  };
  for (const Case& c : cases) {
    a.differentialType = c.type;
    a.differentialStrength = c.strength;
    a.leftWheel.smoothRPM = c.left;
    a.rightWheel.smoothRPM = c.right;
    // The huge second argument keeps the over-speed cut out of these cases, so only the split is
    // measured.
    a.TorqueSplit(1000, 1e9f);
    EXPECT_NEAR(a.leftWheel.bias, c.expectLeft, 1e-4f) << int(c.type) << " " << c.strength;
    EXPECT_NEAR(a.leftWheel.bias + a.rightWheel.bias, 1.0f, 1e-4f);
    EXPECT_NEAR(a.leftWheel.MotorTorque(), c.expectLeft * 1000, 0.1f);
  }
  // Both wheels turn at 300 against a limit of 2.2 x 100 = 220, so the torque is cut whatever the
  // differential type.
  a.leftWheel.smoothRPM = a.rightWheel.smoothRPM = 300;
  a.TorqueSplit(1000, 100);
  EXPECT_EQ(a.leftWheel.MotorTorque(), 0) << "over-speed cut above 2.2 x the engine's wheel speed";
}

TEST(Engine, PowerAndTorqueFigures) {
  CarSpec s;
  s.turbo = false;
  CarWorld w(s);
  ASSERT_TRUE(w.loaded);
  Engine& e = w.vc->engine;
  // Flat-tangent power curve: 1 at 0.75, 0.92 at 1.
  EXPECT_NEAR(e.powerCurve.Evaluate(0.75f) * e.maxPower, 150, 1e-3f);
  // 0.92 x 150 kW = 138 kW, so power falls off between the peak and the rev limit.
  EXPECT_NEAR(e.powerCurve.Evaluate(1.0f) * e.maxPower, 138, 1e-3f);
  EXPECT_NEAR(e.powerCurve.Evaluate(0.375f), 0.5f, 1e-5f) << "smoothstep between keys";
  // Power and speed are written straight into the engine with no update after them, so Torque()
  // works on exactly these: 9548 x 150 / 3750 = 381.92 N m.
  e.power = 150;
  e.rpm = 3750;
  e.isRunning = true;
  e.starting = e.stopping = false;
  EXPECT_NEAR(e.Torque(), 381.92f, 0.01f);
  e.forcedInduction.useForcedInduction = true;
  e.forcedInduction.rpm = e.forcedInduction.maxRPM;
  // A turbo at its own top speed gives the full gain of 1.4.
  EXPECT_FLOAT_EQ(e.forcedInduction.PowerGainMultiplier(), 1.4f);
  e.rpm = 0;
  e.isRunning = false;
  EXPECT_EQ(e.Torque(), 0) << "no division at 0 rpm";
}

// Paused frames (dt 0) and a zero smoothing time must not put NaN into the
// engine, turbo or brakes, and so not into the physics world.
TEST(Engine, ZeroFrameTimeAndZeroSmoothingStayFinite) {
  CarWorld w(CarSpec{});
  ASSERT_TRUE(w.loaded);
  w.vc->engine.throttleSmoothing = 0;
  w.vc->engine.forcedInduction.spoolUpTime = 0;
  w.vc->brakes.smoothing = 0;
  w.rb->SetVelocity({0, 0, 5});
  for (int i = 0; i < 60; ++i) {
    // The input flips half way, while the car still rolls forward, so the braking side runs with
    // zero smoothing as well as the throttle side.
    w.vc->input.SetVertical(i < 30 ? 1.0f : -1.0f);
    w.Frames(1);
  }
  // A time scale of 0 makes the frame time 0 while updates go on, as in a paused game.
  eng::Time::timeScale = 0;
  for (int i = 0; i < 30; ++i) {
    w.vc->input.SetVertical(1);
    w.Frames(1);
  }
  // The scale is global, so it has to go back to 1 here. The frames after it let a NaN born during
  // the pause spread to where the checks below would see it.
  eng::Time::timeScale = 1;
  w.Frames(30);
  EXPECT_TRUE(std::isfinite(w.vc->engine.power));
  EXPECT_TRUE(std::isfinite(w.vc->engine.throttle));
  EXPECT_TRUE(std::isfinite(w.vc->engine.forcedInduction.rpm));
  EXPECT_TRUE(std::isfinite(w.vc->brakes.intensity));
  EXPECT_TRUE(Finite3(w.rb->velocity()));
  EXPECT_TRUE(Finite3(w.go->transform()->position()));
}

// A locked wheel sliding straight has no spin and no side speed: 0/0 in the
// side slip. And with more travel than tyre radius, rays further than a
// radius below the tyre are valid and their weights must not go negative.
TEST(WheelController, LockedSlideAndLongTravelStayFinite) {
  // The tyre radius is 0.4 m, so 0.3 is travel shorter than the radius and 0.7 is longer.
  for (float travel : {0.3f, 0.7f}) {
    CarSpec s;
    // With no vehicle controller on the car, nothing else writes the brake torque set below.
    s.withController = false;
    s.maxLength = travel;
    s.position = {0, 0.9f, 0};
    CarWorld w(s);
    ASSERT_TRUE(w.loaded);
    w.rb->SetVelocity({0, 0, 10});
    for (WheelController* wc : w.wc) wc->SetBrakeTorque(1e6f);
    for (int i = 0; i < 90; ++i) {
      w.Frames(1);
      // The check runs after each frame and stops at the first bad value, close to the step that
      // made it.
      for (WheelController* wc : w.wc) {
        ASSERT_TRUE(std::isfinite(wc->sFriction.slip) && std::isfinite(wc->fFriction.force));
        ASSERT_TRUE(Finite3(wc->totalForce) && Finite3(wc->wheel.worldPosition));
      }
    }
    EXPECT_TRUE(Finite3(w.rb->velocity()));
    EXPECT_EQ(w.wc[0]->angularVelocity(), 0) << "locked";
    EXPECT_LT(w.rb->velocity().z, 10.0f) << "and sliding to a stop";
  }
}

// The 24 rays are 3 columns of 8, stored column by column from the left, with each column running
// from the rear edge to the front. Index 7 ends the first column and index 8 starts the centre
// one. Rows are 0.8 / 7 m apart.
TEST(WheelController, ScanGridAndSetters) {
  CarSpec s;
  s.withController = false;
  CarWorld w(s);
  ASSERT_TRUE(w.loaded);
  WheelController& wc = *w.wc[0];
  ASSERT_EQ(wc.wheelHits.size(), 24u);
  EXPECT_NEAR(wc.wheelHits[0].offset.x, -0.125f, 1e-6f);
  EXPECT_NEAR(wc.wheelHits[0].offset.y, -0.4f, 1e-6f);
  EXPECT_NEAR(wc.wheelHits[7].offset.y, 0.4f, 1e-5f);
  EXPECT_NEAR(wc.wheelHits[8].offset.x, 0.0f, 1e-6f);
  EXPECT_NEAR(wc.wheelHits[23].offset.x, 0.125f, 1e-6f);
  EXPECT_NEAR(wc.wheelHits[1].offset.y, -0.4f + 0.8f / 7, 1e-5f);
  // The curvature offset is the height of the tyre's circle at that row, sqrt(r^2 - y^2). For the
  // second row y is about -0.286, which gives about 0.28 m.
  EXPECT_NEAR(wc.wheelHits[1].curvatureOffset, std::sqrt(0.16f - std::pow(0.4f - 0.8f / 7, 2.0f)), 1e-4f);

  eng::Log::Capture cap;
  // A single column has no spacing to divide the width by, so it must be placed on the centre
  // line.
  wc.SetSideToSideScanResolution(1);
  for (const auto& h : wc.wheelHits) EXPECT_EQ(h.offset.x, 0) << "one column on the centre line";
  // Zero is reported and taken as 1. With the single column already set, one ray is left.
  wc.SetForwardScanResolution(0);
  EXPECT_TRUE(cap.Contains("Forward scan resolution must be > 0."));
  ASSERT_EQ(wc.wheelHits.size(), 1u);
  EXPECT_FLOAT_EQ(wc.wheelHits[0].offset.y, -0.4f) << "a single row at the rear edge";
  wc.SetSideToSideScanResolution(-2);
  EXPECT_TRUE(cap.Contains("Side to side scan resolution must be > 0."));
  wc.SetBrakeTorque(-5);
  EXPECT_TRUE(cap.Contains("Brake torque must be positive and so was set to 0."));
  EXPECT_EQ(wc.brakeTorque(), 0);
  // Half way between -2 and 3 is 0.5.
  wc.SetCamber(-2, 3);
  EXPECT_FLOAT_EQ(wc.wheel.camberCurve.Evaluate(0.5f), 0.5f) << "a two-key curve is a straight line";
  // Wheels run from front left, so index 0 is on the left side, -1, and index 1 on the right, +1.
  EXPECT_EQ(w.wc[0]->VehicleSide(), -1);
  EXPECT_EQ(w.wc[1]->VehicleSide(), 1);
}

TEST(WheelController, SpeedReductionBrakesAndDividesRpm) {
  CarSpec s;
  s.withController = false;
  CarWorld w(s);
  ASSERT_TRUE(w.loaded);
  w.rb->SetVelocity({0, 0, 8});
  w.Frames(5);
  WheelController& wc = *w.wc[0];
  // A rolling 0.4 m wheel at 8 m/s turns at 20 rad/s, or 191 rpm, and would read about 127 rpm
  // once divided by 1.5.
  wc.speedReduction = 1.5f;
  w.Frames(1);
  EXPECT_NEAR(wc.rpm(), wc.angularVelocity() * 9.55f / 1.5f, 1e-3f);
  // 300 N of extra brake force at the tyre: the tyre force opposes the roll.
  EXPECT_LT(wc.fFriction.force, 0);
}

// The index is row x width + column, with both held inside the texture. On a 4 x 4 texture (-1, 2)
// becomes column 0 of row 3, index 12, and a NaN u reads as column 0, so row 2 gives 8. A texture
// with no width has no texel and gives -1.
TEST(GroundDetection, TexelIndexesStayOnTheTexture) {
  struct Case {
    float u, v;
    int w, h, expected;
  } cases[] = {{0, 0, 4, 4, 0},    {1, 1, 4, 4, 15},           {0.99f, 0, 4, 4, 3},
               {-1, 2, 4, 4, 12},  {NAN, 0.5f, 4, 4, 8},        {0.5f, 0.5f, 0, 4, -1}};
  for (const Case& c : cases) EXPECT_EQ(GroundDetection::TexelIndex(c.u, c.v, c.w, c.h), c.expected) << c.u << "," << c.v;
}

TEST(GroundDetection, SurfaceLookupAndFallback) {
  CarWorld w(CarSpec{});
  ASSERT_TRUE(w.loaded);
  w.Frames(10);
  GroundDetection* gd = w.vc->groundDetection;
  ASSERT_NE(gd, nullptr);
  EXPECT_EQ(gd->GetCurrentGroundEntityIndex(w.wc[0]), 0) << "the ground is tagged Tarmac";
  EXPECT_EQ(gd->GetCurrentGroundEntityIndex(nullptr), -1);
  // The fallback is the seventh surface, by position in the list, which is why cutting the list to
  // three below leaves none.
  EXPECT_EQ(gd->Fallback(), &gd->groundEntities[6]);
  // An authored reduction below 1 reads as 1 and the record keeps its value.
  gd->groundEntities[0].powerReduction = 0.5f;
  gd->groundEntities[0].speedReduction = 1.5f;
  gd->groundEntities[0].frictionPresetEnum = FrictionPresetEnum::Gravel;
  w.Frames(2);
  EXPECT_EQ(w.wc[0]->powerReduction, 1.0f);
  EXPECT_EQ(w.wc[0]->speedReduction, 1.5f);
  EXPECT_EQ(w.wc[0]->activeFrictionPresetEnum, FrictionPresetEnum::Gravel);
  EXPECT_EQ(gd->groundEntities[0].powerReduction, 0.5f);
  gd->groundEntities.resize(3);
  EXPECT_EQ(gd->Fallback(), nullptr) << "a short list has no fallback";
}

// A host that reports water at all times. It takes effect once VehicleHost::current points at it.
class WaterHost : public VehicleHost {
 public:
  bool InWater() const override { return true; }
};

TEST(VehicleController, InWaterReductionsAreOneAndThePresetStays) {
  CarWorld w(CarSpec{});
  ASSERT_TRUE(w.loaded);
  w.Frames(1);
  GroundDetection* gd = w.vc->groundDetection.get();
  ASSERT_NE(gd, nullptr);
  gd->groundEntities[0].frictionPresetEnum = FrictionPresetEnum::Snow;
  gd->groundEntities[0].speedReduction = 2;
  // Dry frames come first so that Snow and a reduction of 2 are in force; the water frames then
  // have something to reset and something to keep.
  w.Frames(3);
  EXPECT_EQ(w.wc[0]->activeFrictionPresetEnum, FrictionPresetEnum::Snow);
  WaterHost water;
  VehicleHost::current = &water;
  // The preset changes to Ice while the car is in water. The wheel still holding Snow shows that
  // the surface is not applied there.
  gd->groundEntities[0].frictionPresetEnum = FrictionPresetEnum::Ice;
  w.Frames(2);
  EXPECT_EQ(w.wc[0]->speedReduction, 1.0f);
  EXPECT_EQ(w.wc[0]->activeFrictionPresetEnum, FrictionPresetEnum::Snow);
  // The pointer is global and the host lives on this test's stack, so it must be cleared before
  // the host goes away.
  VehicleHost::current = nullptr;
}

TEST(VehicleController, SuspendAndActivate) {
  CarWorld w(CarSpec{});
  ASSERT_TRUE(w.loaded);
  w.Frames(2);
  ASSERT_TRUE(w.vc->engine.isRunning);
  // Starting from zero brake means the torque found after suspending comes from SetActive alone.
  for (WheelController* wc : w.wc) wc->SetBrakeTorque(0);
  w.vc->SetActive(false);
  for (WheelController* wc : w.wc) {
    EXPECT_FLOAT_EQ(wc->brakeTorque(), 0.2f * w.vc->brakes.maxTorque);
    EXPECT_TRUE(wc->singleRay);
  }
  EXPECT_FALSE(w.vc->engine.isRunning);
  ASSERT_NE(w.vc->sound.surfaceComponent.Source(), nullptr);
  EXPECT_FALSE(w.vc->sound.surfaceComponent.Source()->enabled()) << "a suspended car's tyres are silent";
  EXPECT_EQ(w.vc->input.Vertical(), 0) << "a suspended car reads no input";
  w.vc->SetActive(true);
  for (WheelController* wc : w.wc) {
    EXPECT_EQ(wc->brakeTorque(), 0);
    EXPECT_FALSE(wc->singleRay);
  }
  EXPECT_TRUE(w.vc->engine.isRunning);
  EXPECT_TRUE(w.vc->sound.surfaceComponent.Source()->enabled());
}

// A car left while driving keeps no drive torque: its gearbox no longer runs,
// so whatever it last wrote would push the parked car on against its brakes.
TEST(VehicleController, SuspendedCarKeepsNoDriveTorque) {
  CarWorld w(CarSpec{});
  ASSERT_TRUE(w.loaded);
  w.Seconds(1.0f);
  w.vc->input.SetVertical(1);
  w.Seconds(2.0f);
  float driven = 0;
  // Absolute values are summed so that torques of opposite sign cannot cancel and hide a driven
  // wheel.
  for (WheelController* wc : w.wc) driven += std::fabs(wc->motorTorque());
  ASSERT_GT(driven, 0);
  w.vc->SetActive(false);
  for (WheelController* wc : w.wc) EXPECT_EQ(wc->motorTorque(), 0);
  // The second look comes after four seconds of running, to catch anything that writes torque
  // again while the car is suspended.
  w.Seconds(4.0f);
  for (WheelController* wc : w.wc) EXPECT_EQ(wc->motorTorque(), 0);
  EXPECT_LT(w.Speed(), 0.05f) << "the parked car comes to rest";
}

// Backing off from a standstill: the sequential box gives no launch slip in
// reverse, so the load stays near idle; pulling the input back asks the car
// to move and must not freeze it in the rest damping.
TEST(VehicleController, ReversesFromStandstill) {
  CarWorld w(CarSpec{});
  ASSERT_TRUE(w.loaded);
  w.Seconds(1.0f);
  for (int i = 0; i < int(3 / 0.017f); ++i) {
    w.vc->input.SetVertical(-1);
    w.Frames(1);
  }
  EXPECT_EQ(w.vc->transmission.Gear(), -1);
  EXPECT_FALSE(w.vc->frozen);
  // Backward speed is negative, and the margin of 1 m/s rules out a car that merely creeps.
  EXPECT_LT(w.vc->forwardVelocity, -1.0f) << "the car backs up";
}

TEST(VehicleController, FixedStepAboveTheCapIsLowered) {
  CarWorld w(CarSpec{});
  ASSERT_TRUE(w.loaded);
  eng::Log::Capture cap;
  eng::Time::fixedDeltaTime = 0.02f;
  // Start() is called by hand because the cap is applied there, and it has to meet the 0.02 set
  // just above.
  w.vc->Start();
  EXPECT_FLOAT_EQ(eng::Time::fixedDeltaTime, 0.017f);
  EXPECT_TRUE(cap.Contains("Using fixed delta time setting higher than 0.017 is not recommended."));
  EXPECT_FALSE(cap.Contains("Project Settings")) << "no editor to speak of";
}

TEST(InputStates, LampFlagsFollowGearAndVertical) {
  CarWorld w(CarSpec{});
  ASSERT_TRUE(w.loaded);
  w.Frames(1);
  InputStates& in = w.vc->input;
  Lights& l = w.vc->effects.lights;
  // Reading Vertical() can change the brake lamp flag. In reverse with the input pushed forward,
  // SetVertical() alone leaves the flag off, and only the read turns it on. Cases share one car,
  // so the fifth also shows that SetVertical() clears the flag left by the fourth.
  struct Case {
    int gear;
    float vertical;
    bool getter, brake, reverseLamp;
  } cases[] = {{1, -1, false, true, false}, {1, 1, true, false, false}, {0, -0.5f, true, true, false},
               {-1, 1, true, true, true},   {-1, 1, false, false, true}, {-1, -1, true, false, true}};
  for (const Case& c : cases) {
    w.vc->transmission.gear = c.gear;
    in.SetVertical(c.vertical);
    if (c.getter) in.Vertical();
    EXPECT_EQ(l.pressingBrake, c.brake) << c.gear << " " << c.vertical << " " << c.getter;
    EXPECT_EQ(l.rearLightsOn, c.reverseLamp);
  }
  in.settable = false;
  in.SetVertical(0.3f);
  in.SetHandbrake(2);
  // The -1 is left over from the last case of the loop.
  EXPECT_EQ(in.vertical, -1) << "not settable: vertical stays";
  EXPECT_EQ(in.handbrake, 1) << "the handbrake is set whatever settable says, clamped";
}

TEST(Steering, LockFollowsSpeed) {
  CarWorld w(CarSpec{});
  ASSERT_TRUE(w.loaded);
  w.Frames(1);
  w.vc->input.SetHorizontal(1);
  // The lock falls in a straight line from 30 degrees at rest to 14 at 35 m/s and stays there. At
  // 17.5 m/s, half way, it is 30 - 8 = 22.
  for (auto [speed, lock] : {std::pair{0.0f, 30.0f}, {17.5f, 22.0f}, {35.0f, 14.0f}, {50.0f, 14.0f}}) {
    w.vc->forwardVelocity = speed;
    w.vc->steering.Steer();
    EXPECT_NEAR(w.vc->steering.targetAngle, lock, 1e-4f) << speed;
  }
}

// One contact sounds the crash at most once, on its first stay above the
// threshold, even when it began soft; damage counts twice unless ignored.
TEST(VehicleController, CrashLatchAndDamage) {
  CarWorld w(CarSpec{});
  ASSERT_TRUE(w.loaded);
  w.Frames(1);
  VehicleController& vc = *w.vc;
  vc.damage.enabled = true;
  vc.damage.ignoreTags = {"Soft"};
  eng::GameObject* other = eng::GameObject::Find("Ground");
  eng::Collision c;
  c.gameObject = other;
  c.id = 7;
  c.contacts.push_back(eng::ContactPoint{});
  // The collision is captured by reference, so a later change of id or tag counts in the next
  // call. Acceleration is written by hand and no frame runs in between to replace it.
  auto stay = [&](float a) {
    vc.acceleration = eng::Vector3(a, 0, 0);
    vc.OnCollisionStay(c);
  };
  stay(10);
  EXPECT_EQ(vc.sound.crashComponent.playCount, 0);
  stay(40);
  EXPECT_EQ(vc.sound.crashComponent.playCount, 1) << "a soft start does not use up the contact";
  // 2 x 40 = 80; the soft stay of 10 added nothing.
  EXPECT_FLOAT_EQ(vc.damage.damage, 80);
  stay(50);
  EXPECT_EQ(vc.sound.crashComponent.playCount, 1);
  // A new id is a new contact, so the crash may sound again.
  c.id = 8;
  other->tag = "Soft";
  stay(35);
  EXPECT_EQ(vc.sound.crashComponent.playCount, 2);
  // The total also shows that the stay at 50 added no damage, since its contact had already been
  // counted.
  EXPECT_FLOAT_EQ(vc.damage.damage, 80 + 35) << "an ignored tag counts once";
  EXPECT_EQ(vc.CollisionState(), VehicleCollisionState::Stay);
  // Forty separate contacts, each above the threshold, arrive with no frame between them to empty
  // the queue, so the queue has to enforce its own limit.
  for (int i = 0; i < 40; ++i) {
    c.id = 100 + uint64_t(i);
    stay(31);
  }
  EXPECT_LE(vc.damage.collisionEvents.size(), DamageHandler::kMaxQueuedEvents);
}

}  // namespace
}  // namespace offroad
