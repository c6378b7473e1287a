// Fuel, the centre of mass with its airborne corrections, and downforce.
#include <gtest/gtest.h>

#include <cmath>

#include "car_fixture.h"
#include "vehicle/center_of_mass.h"
#include "vehicle/downforce.h"

namespace offroad {
namespace {

using testing::CarSpec;
using testing::CarWorld;
using testing::json;

class FuelHost : public VehicleHost {
 public:
  bool HasFuelController() const override { return true; }
  bool OutOfFuelPanelShowing() const override { return panels > 0; }
  void ShowOutOfFuelPanel() override { ++panels; }
  void HideMoveCarButton() override { ++hidden; }
  int panels = 0, hidden = 0;
};

// A running engine burns max(25, power / maxPower x efficiency) litres an
// hour, by the fixed step once per vehicle step; the consumption per 100 km
// follows the speed; an empty tank stops the engine and shows the panel
// once, and fuel starts it again.
TEST(Fuel, BurnsMeasuresAndRunsDry) {
  FuelHost host;
  CarSpec s;
  s.host = &host;
  s.controllerFields = {{"fuel", {{"useFuel", true}, {"capacity", 50}, {"amount", 50}}}};
  CarWorld w(s);
  ASSERT_TRUE(w.loaded);
  w.Frames(3);
  VehicleController& vc = *w.vc;
  Fuel& f = vc.fuel;
  ASSERT_TRUE(vc.engine.isRunning);
  const float dt = eng::Time::fixedDeltaTime;
  struct Case {
    const char* name;
    float efficiency, powerFraction, speed;
    float perHour, per100km;
  };
  const Case cases[] = {
      {"idle: the 25 l/h floor", 0.45f, 0.0f, 0, 25, 0},
      {"at 20 m/s on the floor", 0.45f, 1.0f, 20, 25, 25 / 0.72f},
      {"a thirsty engine at full power", 60, 1.0f, 20, 60, 60 / 0.72f},
      {"at half power", 60, 0.5f, 10, 30, 30 / 0.36f},
      {"a crawl past the scale", 60, 1.0f, 0.1f, 60, 99.9f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    f.efficiency = c.efficiency;
    vc.engine.power = c.powerFraction * vc.engine.maxPower;
    vc.forwardVelocity = c.speed;
    const float before = f.amount;
    f.Update();
    EXPECT_FLOAT_EQ(f.consumptionPerHour, c.perHour);
    EXPECT_NEAR(f.amount, before - c.perHour / 3600 * dt, 1e-5f);
    EXPECT_NEAR(f.unitConsumption, c.per100km, 1e-2f);
    EXPECT_NEAR(f.ConsumptionLitersPerSecond(), c.perHour / 3600, 1e-7f);
  }
  EXPECT_NEAR(f.ConsumptionMPG(), 282.5f / 99.9f, 1e-3f);
  EXPECT_NEAR(f.FuelPercentage(), f.amount / 50, 1e-6f);

  // The last drop: the engine stops, the panel opens once.
  f.efficiency = 0.45f;
  vc.engine.power = 0;
  f.amount = 25.0f / 3600 * dt * 0.5f;
  f.Update();
  EXPECT_EQ(f.amount, 0);
  EXPECT_FALSE(vc.engine.isRunning);
  EXPECT_FALSE(f.HasFuel());
  EXPECT_EQ(host.panels, 1);
  EXPECT_EQ(host.hidden, 1);
  f.Update();
  EXPECT_EQ(host.panels, 1) << "not again while the panel shows";
  vc.engine.Start();
  EXPECT_FALSE(vc.engine.isRunning) << "no start on an empty tank";
  // Refuelled: the next step starts the engine.
  f.amount = 10;
  f.Update();
  EXPECT_TRUE(vc.engine.isRunning);
  EXPECT_EQ(f.consumptionPerHour, 0) << "the step that starts it burns nothing";
  f.Update();
  EXPECT_LT(f.amount, 10.0f);

  // Without fuel use nothing burns.
  f.useFuel = false;
  const float kept = f.amount;
  f.Update();
  EXPECT_EQ(f.amount, kept);
  EXPECT_EQ(f.consumptionPerHour, 0);
  EXPECT_EQ(f.unitConsumption, 0);
}

// The centre of mass is the colliders' centre plus the offset, and follows
// the offset when it changes. Airborne (under two wheels down) the car gets
// a down impulse of forceValue per step and, with rotation correction, an
// angular acceleration that rolls it back upright.
TEST(CenterOfMass, OffsetAndAirborneCorrections) {
  CarSpec s;
  s.position = {0, 30, 0};
  s.euler = {0, 0, 45};
  CarWorld w(s);
  ASSERT_TRUE(w.loaded);
  auto* com = w.go->GetComponent<CenterOfMass>();
  ASSERT_NE(com, nullptr);
  EXPECT_NEAR(eng::Vec3::Distance(w.rb->centerOfMass(), com->centerOfMass + eng::Vector3(0, -0.45f, 0)), 0, 1e-5f);
  com->centerOfMassOffset = {0, -0.3f, 0.2f};
  w.Frames(1);
  EXPECT_NEAR(eng::Vec3::Distance(w.rb->centerOfMass(), com->centerOfMass + eng::Vector3(0, -0.3f, 0.2f)), 0, 1e-5f);

  const float dt = eng::Time::fixedDeltaTime;
  const int n = 10;
  com->EnableDownForce = true;
  com->forceValue = 300;
  com->EnableRotationCorrection = true;
  com->rotationCorrectionZ = 5;
  com->angularVelocityNeutralizeValue = 0;
  w.rb->SetVelocity(eng::Vector3(0.0f));
  w.rb->SetAngularVelocity(eng::Vector3(0.0f));
  w.Frames(n);
  for (WheelController* wc : w.wc) ASSERT_FALSE(wc->isGrounded());
  // Down: gravity plus 300 N s / 1500 kg a step.
  EXPECT_NEAR(w.rb->velocity().y, -9.81f * n * dt - n * 300.0f / 1500, 0.02f);
  // Roll 45 degrees is r = 0.5 of 90, so z = -5 x 0.5 (nose level): the car
  // rolls back at 2.5 rad/s^2 about its forward axis.
  const eng::Vector3 local = w.go->transform()->InverseTransformDirection(w.rb->angularVelocity());
  EXPECT_NEAR(local.z, -2.5f * n * dt, 0.1f * 2.5f * n * dt);
  EXPECT_NEAR(local.x, 0, 0.01f);
}

// Downforce: (speed / maxDownforceSpeed)^2 x maxForce at each point, along
// the car's down axis, not capped above that speed.
TEST(Downforce, GrowsWithTheSquareOfSpeed) {
  for (float speed : {25.0f, 75.0f}) {
    SCOPED_TRACE(speed);
    CarSpec s;
    s.position = {0, 40, 0};
    CarWorld w(s);
    ASSERT_TRUE(w.loaded);
    w.Frames(1);
    auto* df = w.go->AddComponent<Downforce>();
    // At the centre of mass, so it only pushes.
    df->downforcePoints.push_back({w.rb->centerOfMass(), 6000});
    w.rb->SetVelocity({0, 0, speed});
    w.rb->SetAngularVelocity(eng::Vector3(0.0f));
    w.Frames(1);  // the vehicle step reads the speed, the force lands in the next step
    const float vy0 = w.rb->velocity().y;
    const int n = 10;
    w.Frames(n);
    const float k = (speed / 50) * (speed / 50);
    const float dt = eng::Time::fixedDeltaTime;
    EXPECT_NEAR(w.rb->velocity().y - vy0, -(9.81f + k * 6000 / 1500) * n * dt, 0.02f * k * 4 * n * dt + 0.01f);
    EXPECT_NEAR(w.rb->velocity().z, speed, 1e-3f);
  }
}

}  // namespace
}  // namespace offroad
