// Physics checks: figures worked out from the formulas of the wheel, engine,
// gearbox and brakes, compared with what the simulated car does.
#include <gtest/gtest.h>

#include <cmath>

#include "car_fixture.h"
#include "vehicle/vehicle_host.h"

namespace offroad {
namespace {

using testing::CarSpec;
using testing::CarWorld;
constexpr float g = 9.81f;

// Static settle: each spring carries a quarter of the weight. With the linear
// default spring, compression = (m g / 4) / maxForce = 0.1672, so the spring
// length is 0.3 * (1 - 0.1672) = 0.2498 m; one ray puts the wheel centre a
// radius above the ground, so the car's origin (the controllers' top of
// travel) sits at length + r. The tyre's hold at standstill keeps a small
// step-to-step chatter, so the figures are averaged over the last second.
TEST(PhysicsChecks, StaticSettleCarriesTheWeight) {
  for (bool single : {true, false}) {
    SCOPED_TRACE(single ? "single ray" : "grid");
    CarSpec s;
    s.singleRay = single;
    s.engineOn = false;
    s.position = {0, 0.70f, 0};
    CarWorld w(s);
    ASSERT_TRUE(w.loaded);
    w.Seconds(2.0f);
    const float expectedCompression = 1500 * g / 4 / 22000;
    const float expectedLength = 0.3f * (1 - expectedCompression);
    const int n = int(1.0f / 0.017f);
    double load = 0, y = 0, compression[4] = {};
    for (int i = 0; i < n; ++i) {
      w.Frames(1);
      for (int k = 0; k < 4; ++k) {
        load += w.wc[k]->wheel.tireLoad;
        compression[k] += w.wc[k]->spring.compressionPercent;
      }
      y += w.go->transform()->position().y;
    }
    EXPECT_NEAR(load / n, 1500 * g, 0.01f * 1500 * g);
    for (double c : compression) EXPECT_NEAR(c / n, expectedCompression, 0.01f);
    EXPECT_NEAR(y / n, expectedLength + 0.4f, single ? 0.003f : 0.02f);
    EXPECT_LT(w.Speed(), 0.2f);
  }
}

// Top speed from power and drag. The delivered force is 1.1 (forward force
// coefficient) x 9548 / 9.55 x P / v; the body's damping v / (1 + d dt) takes
// m d/(1 + d dt) v. P = 100 kW, m = 1500, d = 0.1: v = 27.1 m/s.
TEST(PhysicsChecks, TopSpeedFromPowerAndDrag) {
  CarSpec s;
  s.drag = 0.1f;
  s.maxPower = 100;
  s.flatPower = true;
  s.turbo = false;
  s.maxRPM = 60000;
  s.transmissionType = "Manual";
  s.gear = 3;
  CarWorld w(s);
  ASSERT_TRUE(w.loaded);
  w.rb->SetVelocity({0, 0, 25});
  const float dEff = 0.1f / (1 + 0.1f * 0.017f);
  const float expected = std::sqrt(1.1f * 9548.0f / 9.55f * 100 / (1500 * dEff));
  for (int i = 0; i < int(30 / 0.017f); ++i) {
    w.vc->input.SetVertical(1);
    w.Frames(1);
  }
  EXPECT_NEAR(w.vc->forwardVelocity, expected, 0.01f * expected);
  // The engine turns at the wheels' speed through the gear; the tyres barely slip.
  const float wheelRpm = w.vc->forwardVelocity / 0.4f * 9.55f;
  EXPECT_NEAR(w.vc->engine.RPM(), wheelRpm * 4.0f, 0.02f * wheelRpm * 4.0f);
  for (WheelController* wc : w.wc) EXPECT_LT(std::fabs(wc->fFriction.slip), 0.05f);
}

// Gear-limited top speed: without drag the car holds the gear's top speed,
// r x maxRPM / G x 0.105 = 0.4 x 5000 / 8 x 0.105 = 26.25 m/s in first.
TEST(PhysicsChecks, GearLimitedTopSpeed) {
  CarSpec s;
  s.transmissionType = "Manual";
  s.gear = 1;
  s.turbo = false;
  CarWorld w(s);
  ASSERT_TRUE(w.loaded);
  w.rb->SetVelocity({0, 0, 20});
  const float top = 0.4f * 5000 / 8 * 0.105f;
  float maxSeen = 0, sum = 0;
  int n = 0;
  for (int i = 0; i < int(12 / 0.017f); ++i) {
    w.vc->input.SetVertical(1);
    w.Frames(1);
    if (i > int(8 / 0.017f)) {
      maxSeen = std::max(maxSeen, w.vc->forwardVelocity);
      sum += w.vc->forwardVelocity;
      ++n;
    }
  }
  EXPECT_NEAR(sum / float(n), top, 0.01f * top);
  EXPECT_LT(maxSeen, top * 1.01f);
}

// Launch beyond grip: the forward force is the grip limit times the force
// coefficient, and the spin that is not free rolling grows by
// dt r (F - grip) / I each step, up to 1000 rad/s.
TEST(PhysicsChecks, LaunchGripAndSpinUp) {
  CarSpec s;
  s.withController = false;
  CarWorld w(s);
  ASSERT_TRUE(w.loaded);
  w.Seconds(1.0f);
  WheelController& rl = *w.wc[2];
  const float r = 0.4f, I = 25 * r * r, dt = 0.017f, F = 5000 / r;
  rl.SetMotorTorque(5000);
  w.wc[3]->SetMotorTorque(5000);
  float prevResidual = rl.wheel.residualAngularVelocity;
  for (int i = 0; i < 40; ++i) {
    w.Frames(1);
    const float grip = rl.MaxPutDownForce();
    ASSERT_GT(grip, 0);
    EXPECT_NEAR(rl.fFriction.force, grip * 1.1f, 1e-2f * grip);
    const float expected = std::min(prevResidual + dt * r * (F - grip) / I, 1000.0f);
    EXPECT_NEAR(rl.wheel.residualAngularVelocity, expected, 1e-3f * expected + 1e-3f);
    prevResidual = rl.wheel.residualAngularVelocity;
  }
  w.Seconds(2.0f);
  EXPECT_FLOAT_EQ(rl.wheel.residualAngularVelocity, 1000.0f);
  // The front wheels, unpowered, roll with the ground.
  if (w.wc[0]->isGrounded()) {
    EXPECT_NEAR(w.wc[0]->wheel.angularVelocity * r, w.wc[0]->fFriction.speed, 0.05f);
  }
}

// Braking from 20 m/s: no wheel ever turns backwards while the car rolls
// forward, and no tyre can stop it harder than the peak grip allows:
// a <= 0.92 x 1.3 x 1.1 x 1.1 x g (the force coefficient bounds the grip and
// multiplies the force), so the stop takes at least v^2 / 2a.
TEST(PhysicsChecks, BrakingNeverReversesAWheel) {
  for (bool abs : {false, true}) {
    SCOPED_TRACE(abs ? "ABS" : "no ABS");
    CarSpec s;
    s.abs = abs;
    CarWorld w(s);
    ASSERT_TRUE(w.loaded);
    w.rb->SetVelocity({0, 0, 20});
    w.Frames(1);
    const float z0 = w.go->transform()->position().z;
    int frames = 0;
    while (w.vc->forwardVelocity > 0.3f && frames < 1000) {
      w.vc->input.SetVertical(-1);
      w.Frames(1);
      ++frames;
      for (WheelController* wc : w.wc) ASSERT_GE(wc->angularVelocity(), 0.0f) << "frame " << frames;
      if (abs) {
        for (Wheel* wh : w.vc->wheels)
          EXPECT_LE(wh->BrakeTorque(), DrivingAssists::FrictionLimitedTorque(*wh, 0.3f) + 1e-3f);
      }
    }
    ASSERT_LT(frames, 1000) << "the car stops";
    const float aMax = 0.92f * 1.3f * 1.1f * 1.1f * g;
    EXPECT_GE(w.go->transform()->position().z - z0, 20 * 20 / (2 * aMax)) << frames << " frames";
  }
}

// ABS leaves the handbrake alone: the rear wheels keep the full handbrake
// torque, above what ABS would allow them, and slide (the spin a brake can
// take off in one step, dt B r / I, is short of the free rolling spin at
// speed, so the wheel slides rather than stops).
TEST(PhysicsChecks, HandbrakeBypassesAbs) {
  CarSpec s;
  s.abs = true;
  CarWorld w(s);
  ASSERT_TRUE(w.loaded);
  w.rb->SetVelocity({0, 0, 15});
  for (int i = 0; i < 30; ++i) {
    w.vc->input.SetHandbrake(1);
    w.Frames(1);
  }
  ASSERT_GT(w.vc->forwardVelocity, 5.0f);
  for (int k : {2, 3}) {
    Wheel& rear = *w.vc->wheels[size_t(k)];
    EXPECT_FLOAT_EQ(rear.BrakeTorque(), w.vc->brakes.maxTorque);
    EXPECT_GT(rear.BrakeTorque(), DrivingAssists::FrictionLimitedTorque(rear, 0.3f));
    EXPECT_LT(w.wc[k]->fFriction.slip, -0.3f);
  }
  EXPECT_GT(w.wc[0]->fFriction.slip, -0.05f) << "the front wheels roll";
}

// Slope hold on 20 degrees, no input: the brakes hold the car in neutral with
// the full torque. Even the sliding brake force B k alone would keep the creep
// below m g sin(20) / (4 x 1.1 x B) = 0.09 m/s; near rest the brake holds the
// contact still, and the rest damping takes hold.
TEST(PhysicsChecks, SlopeHold) {
  CarSpec s;
  const float a = 20 * eng::Mathf::Deg2Rad;
  s.ground = "slope";
  s.euler = {20, 0, 0};
  s.position = {0, 0.66f * std::cos(a), 0.66f * std::sin(a)};
  CarWorld w(s);
  ASSERT_TRUE(w.loaded);
  w.Seconds(1.5f);
  const eng::Vector3 p0 = w.go->transform()->position();
  float maxSpeed = 0;
  for (int i = 0; i < int(10 / 0.017f); ++i) {
    w.Frames(1);
    maxSpeed = std::max(maxSpeed, w.Speed());
  }
  const float bound = 1500 * g * std::sin(a) / (4 * 1.1f * 5000 / 0.4f);
  EXPECT_LT(maxSpeed, bound * 1.1f);
  EXPECT_LT(eng::Vec3::Distance(w.go->transform()->position(), p0), bound * 10);
  EXPECT_TRUE(w.vc->frozen);
  EXPECT_GT(w.rb->drag(), 45.0f);
}

// Cornering: on a steady circle the lateral acceleration v^2/R = v w stays
// under the side-grip bound 0.92 x 1.1 x 1.3 x g, and a right steer turns the
// car right (positive yaw about up).
TEST(PhysicsChecks, CorneringBound) {
  CarSpec s;
  s.transmissionType = "Manual";
  s.gear = 2;
  s.frontAntiRoll = 11000;
  s.rearAntiRoll = 8800;
  CarWorld w(s);
  ASSERT_TRUE(w.loaded);
  w.rb->SetVelocity({0, 0, 12});
  float maxLat = 0, yaw = 0;
  for (int i = 0; i < int(5 / 0.017f); ++i) {
    w.vc->input.SetHorizontal(0.4f);
    w.vc->input.SetVertical(0.5f);
    w.Frames(1);
    yaw = w.rb->angularVelocity().y;
    if (i > int(1.5f / 0.017f)) maxLat = std::max(maxLat, std::fabs(yaw) * w.Speed());
  }
  EXPECT_GT(yaw, 0.1f);
  EXPECT_GT(maxLat, 2.0f) << "the car corners at all";
  EXPECT_LT(maxLat, 0.92f * 1.1f * 1.3f * g);
  EXPECT_GT(w.vc->forwardVelocity, 3.0f) << "it goes round rather than spinning out";
}

class PenaltyHost : public VehicleHost {
 public:
  void AddRacePenalty() override { ++penalties; }
  int penalties = 0;
};

// Flip-over: a car on its roof below 1 m/s turns back after 3 s at 80 deg/s
// about its forward axis, with world x and z held, and one race penalty.
TEST(PhysicsChecks, FlipOverRecovery) {
  PenaltyHost host;
  CarSpec s;
  s.euler = {0, 0, 180};
  s.position = {0, 1.2f, 0};
  CarWorld w(s);
  ASSERT_TRUE(w.loaded);
  VehicleHost::current = &host;
  w.Seconds(2.0f);
  EXPECT_GT(w.vc->flipOver.VehicleAngle(), 150.0f);
  EXPECT_FALSE(w.vc->flipOver.flippedOver);
  bool sawFreeze = false;
  float start = -1;
  for (int i = 0; i < int(8 / 0.017f) && (w.vc->flipOver.flippedOver || start < 0); ++i) {
    w.Frames(1);
    if (w.vc->flipOver.flippedOver && start < 0) start = float(i) * 0.017f;
    if (w.vc->flipOver.flippedOver)
      sawFreeze = sawFreeze || (w.rb->constraints() & (eng::kFreezePositionX | eng::kFreezePositionZ)) ==
                                   (eng::kFreezePositionX | eng::kFreezePositionZ);
  }
  EXPECT_GE(start, 0.5f) << "recovery waits for the timeout";
  EXPECT_TRUE(sawFreeze);
  EXPECT_FALSE(w.vc->flipOver.flippedOver);
  w.Seconds(2.0f);
  EXPECT_LT(w.vc->flipOver.VehicleAngle(), 45.0f);
  EXPECT_EQ(w.rb->constraints() & (eng::kFreezePositionX | eng::kFreezePositionZ), 0);
  EXPECT_EQ(host.penalties, 1);
  VehicleHost::current = nullptr;
}

// Kerb: the grid sees a 10 cm kerb ahead before the wheel centre reaches it
// (the weighted contact rises, its angle is ahead of the centre and the push
// points backwards), and the car climbs it at low throttle.
TEST(PhysicsChecks, KerbClimbing) {
  CarSpec s;
  s.ground = "kerb";
  CarWorld w(s);
  ASSERT_TRUE(w.loaded);
  WheelController& fl = *w.wc[0];
  w.rb->SetVelocity({0, 0, 3});
  bool roseEarly = false, pushedBack = false;
  for (int i = 0; i < int(10 / 0.017f); ++i) {
    w.vc->input.SetVertical(0.6f);
    w.Frames(1);
    const float centreZ = fl.wheel.worldPosition.z;
    if (centreZ < 6.0f - 0.1f && fl.isGrounded() && fl.GroundHit().groundPoint.y > 0.02f) roseEarly = true;
    if (fl.isGrounded() && fl.GroundHit().angleForward > 0 && centreZ < 6.0f) {
      // What is left of the applied force once the suspension and tyre
      // forces are taken out is the obstacle push along the wheel.
      const auto& h = fl.GroundHit();
      const float P = std::max(0.0f, fl.spring.force + fl.damper.force);
      eng::Vector3 rest = fl.totalForce - h.normal() * P + h.sidewaysDir * fl.sFriction.force -
                          h.forwardDir * fl.fFriction.force;
      if (eng::Vec3::Dot(rest, fl.wheel.forward) < -1.0f) pushedBack = true;
    }
  }
  EXPECT_TRUE(roseEarly);
  EXPECT_TRUE(pushedBack);
  EXPECT_GT(w.go->transform()->position().z, 9.0f) << "both axles are over the kerb";
  EXPECT_GT(w.go->transform()->position().y, 0.55f);
}

}  // namespace
}  // namespace offroad
