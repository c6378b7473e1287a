// The driving aids on a car at rest: the slips and torques they read are set
// by hand and each aid's step is run once, so every case shows one rule.
#include <gtest/gtest.h>

#include "car_fixture.h"

namespace offroad {
namespace {

using testing::CarSpec;
using testing::CarWorld;

// wheels: 0 front left, 1 front right, 2 rear left, 3 rear right.
TEST(Stability, RearSlipBrakesTheOuterSideAndRaisesRearGrip) {
  struct Case {
    const char* name;
    float sl, sr;           // rear left, rear right side slip
    float brake[4];         // brake torque after the step, N m (-1: left as it was)
    int gripWheel;          // the rear wheel whose side grip is raised, -1 for none
    float gripCoefficient;  // its force coefficient over the initial one
  } cases[] = {
      {"sliding left", 0.5f, 0.4f, {-1, 150, -1, 150}, 2, 1 + 0.3f * 0.3f * 1.0f},
      {"sliding right (the mirror)", -0.5f, -0.4f, {120, -1, 120, -1}, 3, 1 + 0.3f * 0.3f * 0.8f},
      {"rear left's sign chooses", -0.5f, 0.3f, {90, -1, 90, -1}, 3, 1 + 0.3f * 0.3f * 0.6f},
      {"slips past 1 count as 1", 1.5f, -2.0f, {-1, 300, -1, 300}, 2, 1 + 0.3f * 0.3f * 1.0f},
      {"one rear wheel gripping", 0.1f, 0.5f, {-1, -1, -1, -1}, -1, 1},
      {"both at the threshold", -0.2f, 0.2f, {-1, -1, -1, -1}, -1, 1},
  };
  CarWorld w(CarSpec{});
  ASSERT_TRUE(w.loaded);
  w.Frames(2);
  VehicleController& vc = *w.vc;
  Stability& st = vc.drivingAssists.stability;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (WheelController* wc : w.wc) {
      wc->sFriction.slip = 0;
      wc->sFriction.forceCoefficient = wc->sFriction.initialForceCoefficient;
      wc->SetBrakeTorque(7);
    }
    w.wc[2]->sFriction.slip = c.sl;
    w.wc[3]->sFriction.slip = c.sr;
    vc.brakes.active = false;
    st.Update(&vc);
    for (int k = 0; k < 4; ++k)
      EXPECT_FLOAT_EQ(w.wc[k]->brakeTorque(), c.brake[k] < 0 ? 7.0f : c.brake[k]) << "wheel " << k;
    for (int k = 0; k < 4; ++k) {
      const float ratio = w.wc[k]->sFriction.forceCoefficient / w.wc[k]->sFriction.initialForceCoefficient;
      EXPECT_FLOAT_EQ(ratio, k == c.gripWheel ? c.gripCoefficient : 1.0f) << "wheel " << k;
    }
  }
}

// The drive torque is cut by the wheel's own side slip; nothing while braking.
TEST(Stability, SideSlipCutsTheDriveTorque) {
  CarWorld w(CarSpec{});
  ASSERT_TRUE(w.loaded);
  w.Frames(2);
  VehicleController& vc = *w.vc;
  const float slips[4] = {0.0f, 1.0f, -2.0f, 5.0f};
  for (bool braking : {false, true}) {
    for (int k = 0; k < 4; ++k) {
      w.wc[k]->sFriction.slip = slips[k];
      w.wc[k]->SetMotorTorque(100);
    }
    vc.brakes.active = braking;
    vc.drivingAssists.stability.Update(&vc);
    const float expected[4] = {100, 70, 40, 0};  // 1 - min(|s x 0.3|, 1)
    for (int k = 0; k < 4; ++k)
      EXPECT_FLOAT_EQ(w.wc[k]->motorTorque(), braking ? 100.0f : expected[k]) << "wheel " << k << (braking ? " braking" : "");
  }
}

// Traction control holds the drive torque to the friction-limited torque
// T = grip x r x (1.5 - 0.5 x 0.3), fading the limit in over the first 100 rpm.
TEST(TractionControl, LimitsTheDriveTorqueToTheGrip) {
  struct Case {
    const char* name;
    float motor, smoothRpm, expected;
  };
  const float T = 1000 * 0.4f * 1.35f;  // 540 N m with 1000 N of grip on a 0.4 m tyre
  const Case cases[] = {
      {"within the grip", 500, 300, 500},
      {"over it, turning", 800, 300, T},
      {"over it, at rest", 800, 0, 800},
      {"over it at 50 rpm: half the excess goes", 800, 50, 800 + (T - 800) * 0.5f},
      {"over it, turning backwards", 800, -50, 800},
      {"pulling back past it", -800, -300, -T},
  };
  CarWorld w(CarSpec{});
  ASSERT_TRUE(w.loaded);
  w.Frames(2);
  VehicleController& vc = *w.vc;
  TractionControl& tcs = vc.drivingAssists.tcs;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int k = 0; k < 4; ++k) {
      w.wc[k]->maxPutDownForce = 1000;
      w.wc[k]->SetMotorTorque(c.motor);
      vc.wheels[size_t(k)]->smoothRPM = c.smoothRpm;
    }
    vc.engine.SetTcsPowerReduction(0.4f);
    vc.brakes.active = false;
    tcs.Update(&vc);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(w.wc[k]->motorTorque(), c.expected, 1e-3f) << "wheel " << k;
    EXPECT_EQ(tcs.active, std::fabs(c.motor) > T) << "each limit marks the aid active";
    EXPECT_EQ(vc.engine.TcsPowerReduction(), 0) << "the power reduction is cleared every step";
    EXPECT_FLOAT_EQ(tcs.prevPowerReduction, 0.4f);
  }
  // While braking it only clears the reduction.
  for (WheelController* wc : w.wc) wc->SetMotorTorque(900);
  vc.brakes.active = true;
  tcs.Update(&vc);
  for (WheelController* wc : w.wc) EXPECT_EQ(wc->motorTorque(), 900);
  EXPECT_FALSE(tcs.active);
}

}  // namespace
}  // namespace offroad
