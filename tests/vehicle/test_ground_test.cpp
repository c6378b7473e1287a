// The test ground and the car template: the scene loads, the host names the
// player's car, the keyboard drives it through the desktop input manager.
#include <gtest/gtest.h>

#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/install.h"
#include "platform/testing/alloc_counter.h"
#include "platform/testing/scoped_world.h"
#include "vehicle/center_of_mass.h"
#include "vehicle/ground_detection.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/vehicle_host.h"
#include "vehicle/wheel_controller.h"

namespace offroad {
namespace {

// The test ground loaded, and its player's car.
VehicleController* LoadTestGround() {
  eng::Assets::SetRoot(OFFROAD_SOURCE_DIR "/assets");
  std::string err;
  EXPECT_TRUE(eng::World::Get().LoadSceneNow("TestGround", &err)) << err;
  eng::GameObject* go = eng::GameObject::Find("PlayerCar");
  return go ? go->GetComponent<VehicleController>() : nullptr;
}

TEST(TestGround, KeyboardDrivesThePlayersCar) {
  eng::testing::ScopedWorld sw{eng::InstallPhysics};
  auto* car = LoadTestGround();
  ASSERT_NE(car, nullptr);
  ASSERT_NE(VehicleHost::current, nullptr);
  EXPECT_EQ(VehicleHost::current->PlayerCar(), car);
  ASSERT_EQ(car->Colliders.size(), 1u);
  EXPECT_EQ(car->Colliders[0]->name, "Body") << "the template names its collider object";
  ASSERT_NE(car->audioSourceObject, nullptr);
  EXPECT_EQ(car->audioSourceObject->name, "AudioSources");
  sw.Frames(60);
  auto* gd = eng::FindObjectOfType<GroundDetection>();
  ASSERT_NE(gd, nullptr);
  ASSERT_GE(gd->groundEntities.size(), 7u);
  EXPECT_EQ(gd->GetCurrentGroundEntityIndex(car->wheels[0]->wheelController), 0) << "on the tarmac";
  EXPECT_EQ(car->groundedCount, 4);

  eng::InputFeed::SetKey("up", true);
  sw.Frames(int(3 / eng::Time::fixedDeltaTime));
  EXPECT_GT(car->forwardVelocity, 8.0f);
  EXPECT_GT(car->transmission.gear, 0);
  eng::InputFeed::SetKey("up", false);
  eng::InputFeed::SetKey("down", true);
  for (int i = 0; i < 300 && car->forwardVelocity > 0.5f; ++i) sw.Frames(1);
  EXPECT_LT(car->forwardVelocity, 0.5f) << "the brake stops it";
  eng::InputFeed::SetKey("down", false);
}

// Caster and toe reach each wheel's pose, mirrored on the right, and follow a
// change; frames that change neither leave the wheels' rotation as it was.
TEST(TestGround, AxleCasterAndToeSetTheWheelsAndFollowAChange) {
  eng::testing::ScopedWorld sw{eng::InstallPhysics};
  auto* car = LoadTestGround();
  ASSERT_NE(car, nullptr);
  ASSERT_FALSE(car->axles.empty());
  Axle& front = car->axles[0];
  eng::Transform* left = front.leftWheel.wheelController->transform();
  eng::Transform* right = front.rightWheel.wheelController->transform();
  auto holds = [](eng::Transform* t, float caster, float toe) {
    const eng::Vector3 e = t->localEulerAngles();
    return std::fabs(Mathf::DeltaAngle(e.x, caster)) < 1e-3f && std::fabs(Mathf::DeltaAngle(e.y, toe)) < 1e-3f;
  };
  front.geometry.casterAngle = 4;
  front.geometry.toeAngle = 1.5f;
  sw.Frames(1);
  EXPECT_TRUE(holds(left, -4, 1.5f));
  EXPECT_TRUE(holds(right, -4, -1.5f));
  const eng::Quaternion leftLocal = left->localRotation();
  sw.Frames(3);
  EXPECT_EQ(left->localRotation(), leftLocal) << "unchanged geometry is not rewritten";
  front.geometry.toeAngle = -2;
  sw.Frames(1);
  EXPECT_TRUE(holds(left, -4, -2));
  EXPECT_TRUE(holds(right, -4, 2));
}

// Driving the test ground's car over the kerb a second time allocates
// nothing: not the wheels, the drivetrain, the contacts nor Bullet, whose
// pairs with the ground and the kerb end and begin again on the way.
TEST(TestGround, DrivingAllocatesNothingOnceWarm) {
  eng::testing::ScopedWorld sw{eng::InstallPhysics};
  auto* car = LoadTestGround();
  ASSERT_NE(car, nullptr);
  // The parked car rights itself once, in its own time: not a repeat.
  eng::Destroy(eng::GameObject::Find("ParkedCar"));
  auto* rb = car->GetComponent<eng::Rigidbody>();
  const eng::Vector3 start = car->transform()->position();
  const eng::Quaternion facing = car->transform()->rotation();
  const int frames = int(3 / eng::Time::fixedDeltaTime);
  auto drive = [&] {
    rb->SetPosition(start);
    rb->SetRotation(facing);
    rb->SetVelocity(eng::Vector3(0));
    rb->SetAngularVelocity(eng::Vector3(0));
    sw.Frames(30);
    int grounded = 0;
    eng::InputFeed::SetKey("up", true);
    for (int i = 0; i < frames; ++i) {
      sw.Frames(1);
      grounded += car->groundedCount;
    }
    eng::InputFeed::SetKey("up", false);
    EXPECT_GT(car->transform()->position().z, 11.0f) << "over the kerb";
    EXPECT_GT(grounded, 3 * frames) << "on its wheels";
  };
  drive();
  alloc_counter::Scope scope;
  drive();
  EXPECT_EQ(scope.Stop(), 0);
}

// The parked car of the test ground lies on its roof from the start, away
// from the driving route. Nobody drives it: the flip-over module turns it
// back by itself after the timeout, about its centre of mass with x and z
// held, and its telemetry line shows the tilt falling.
TEST(TestGround, ParkedCarOnItsRoofRightsItself) {
  eng::testing::ScopedWorld sw{eng::InstallPhysics};
  eng::Assets::SetRoot(OFFROAD_SOURCE_DIR "/assets");
  eng::Log::Capture log;
  std::string err;
  ASSERT_TRUE(eng::World::Get().LoadSceneNow("TestGround", &err)) << err;
  auto* parkedGo = eng::GameObject::Find("ParkedCar");
  ASSERT_NE(parkedGo, nullptr);
  auto* car = parkedGo->GetComponent<VehicleController>();
  auto* player = eng::GameObject::Find("PlayerCar")->GetComponent<VehicleController>();
  ASSERT_NE(car, nullptr);
  ASSERT_NE(car, player);
  EXPECT_EQ(VehicleHost::current->PlayerCar(), player);
  sw.Frames(1);
  EXPECT_FALSE(car->Active()) << "parked, not driven";
  EXPECT_GT(car->flipOver.VehicleAngle(), 150.0f);
  const eng::Vector3 playerStart = player->transform()->position();
  eng::Rigidbody* rb = car->body();
  ASSERT_NE(rb, nullptr);

  const float dt = eng::Time::fixedDeltaTime;
  float t = dt, started = -1, upright = -1, ended = -1;  // t: after the first frame
  eng::Vector3 comAtStart(0.0f);
  float drift = 0;
  while (t < 10.0f) {
    sw.Frames(1);
    t += dt;
    const bool flipped = car->flipOver.flippedOver;
    if (flipped && started < 0) {
      started = t;
      comAtStart = rb->worldCenterOfMass();
    }
    if (flipped) {
      eng::Vector3 c = rb->worldCenterOfMass();
      drift = std::max(drift, std::max(std::fabs(c.x - comAtStart.x), std::fabs(c.z - comAtStart.z)));
    }
    if (started >= 0 && upright < 0 && car->flipOver.VehicleAngle() < 45.0f) upright = t;
    if (started >= 0 && !flipped && ended < 0) ended = t;
  }
  // On its roof and still from the start: the 3 s timeout, then 135 degrees
  // at 80 deg/s to get under 45.
  EXPECT_GE(started, 3.0f);
  EXPECT_LT(started, 3.6f);
  EXPECT_GT(upright - started, 1.4f);
  EXPECT_LT(upright - started, 2.1f);
  EXPECT_GE(ended, upright);
  EXPECT_LT(drift, 0.05f) << "x and z held while it turns";

  EXPECT_LT(car->flipOver.VehicleAngle(), 5.0f);
  int grounded = 0;
  for (const Wheel* w : car->wheels) grounded += w->IsGrounded() ? 1 : 0;
  EXPECT_EQ(grounded, 4) << "back on its wheels";
  EXPECT_EQ(rb->constraints() & (eng::kFreezePositionX | eng::kFreezePositionZ), 0);
  EXPECT_LT(eng::Vec3::Distance(parkedGo->transform()->position(), eng::Vector3(20, 0.65f, 0)), 1.0f);
  EXPECT_LT(eng::Vec3::Distance(player->transform()->position(), playerStart), 0.2f) << "the player's car is left alone";
  EXPECT_TRUE(log.Contains("recovering"));
  EXPECT_TRUE(log.Contains("pos=(19.") || log.Contains("pos=(20.")) << "the parked car's telemetry";
  EXPECT_TRUE(log.Contains("tilt=0 deg"));
}

// The template car standing still with no input, on the flat tarmac and on
// the 20-degree slope, as the game leaves it: the brake holds it, rest
// damping takes hold, and the tyre forces settle instead of changing sign
// from one step to the next. On the slope even the sliding brake force B x k
// alone would keep the creep under m g sin(20) / (4 x 1.1 x 3500 / 0.4).
TEST(TestGround, StandingCarIsQuiet) {
  struct Case {
    const char* name;
    bool onSlope;
  };
  for (const Case& c : {Case{"flat", false}, Case{"slope", true}}) {
    SCOPED_TRACE(c.name);
    eng::testing::ScopedWorld sw{eng::InstallPhysics};
    auto* car = LoadTestGround();
    ASSERT_NE(car, nullptr);
    sw.Frames(1);
    eng::Rigidbody* rb = car->body();
    ASSERT_NE(rb, nullptr);
    if (c.onSlope) {
      // Facing uphill on the slope's top face, 0.64 m above it as on the flat.
      const eng::Quaternion tilt = eng::Quat::AngleAxis(-20.0f, eng::Vector3(1, 0, 0));
      const eng::Vector3 n = tilt * eng::Vector3(0, 1, 0);
      rb->SetRotation(tilt);
      rb->SetPosition(eng::Vector3(-15, 4.66f, 34.27f) + n * (0.5f + 0.64f));
      rb->SetVelocity(eng::Vector3(0.0f));
      rb->SetAngularVelocity(eng::Vector3(0.0f));
    }
    sw.Frames(int(3 / eng::Time::fixedDeltaTime));
    ASSERT_EQ(car->groundedCount, 4);
    const eng::Vector3 p0 = car->transform()->position();
    float prevF[4] = {}, prevS[4] = {}, maxSpeed = 0;
    int flips = 0;
    const int n = int(5 / eng::Time::fixedDeltaTime);
    for (int i = 0; i < n; ++i) {
      sw.Frames(1);
      for (int k = 0; k < 4; ++k) {
        const WheelController* wc = car->wheels[size_t(k)]->wheelController;
        const float f = wc->fFriction.force, sd = wc->sFriction.force;
        // A flip that matters: both steps carry some force, of opposite sign.
        if (i > 0 && f * prevF[k] < 0 && std::min(std::fabs(f), std::fabs(prevF[k])) > 20.0f) ++flips;
        if (i > 0 && sd * prevS[k] < 0 && std::min(std::fabs(sd), std::fabs(prevS[k])) > 20.0f) ++flips;
        prevF[k] = f;
        prevS[k] = sd;
      }
      maxSpeed = std::max(maxSpeed, eng::Vec3::Magnitude(rb->velocity()));
    }
    EXPECT_LE(flips, 2) << "tyre forces change sign from step to step";
    EXPECT_TRUE(car->frozen);
    const float moved = eng::Vec3::Distance(car->transform()->position(), p0);
    if (c.onSlope) {
      const float bound = 1500 * 9.81f * std::sin(20 * eng::Mathf::Deg2Rad) / (4 * 1.1f * 3500 / 0.4f);
      EXPECT_LT(maxSpeed, bound);
      EXPECT_LT(moved, bound * 5);
      for (const Wheel* w : car->wheels)
        EXPECT_GT(w->wheelController->fFriction.force, 0.0f) << "facing uphill, the brake pushes forwards";
    } else {
      EXPECT_LT(moved, 0.005f);
      EXPECT_LT(maxSpeed, 0.01f);
    }
  }
}

// A car at rest on the 20-degree slope, which its tyres can hold, stays put:
// parked in neutral, held by the handbrake, or left in first gear of a manual
// box, facing up or down the slope. After settling it moves less than 5 mm in
// a minute.
TEST(TestGround, CarAtRestOnTheSlopeStaysPut) {
  struct Case {
    const char* name;
    bool uphill;
    bool handbrake;
    bool manualInFirst;
  };
  for (const Case& c : {Case{"parked, facing uphill", true, false, false},
                        Case{"parked, facing downhill", false, false, false},
                        Case{"handbrake, facing uphill", true, true, false},
                        Case{"handbrake, facing downhill", false, true, false},
                        Case{"manual in first, facing uphill", true, false, true},
                        Case{"manual in first, facing downhill", false, false, true}}) {
    SCOPED_TRACE(c.name);
    eng::testing::ScopedWorld sw{eng::InstallPhysics};
    auto* car = LoadTestGround();
    ASSERT_NE(car, nullptr);
    sw.Frames(1);
    eng::Rigidbody* rb = car->body();
    ASSERT_NE(rb, nullptr);
    const eng::Quaternion tilt = eng::Quat::AngleAxis(-20.0f, eng::Vector3(1, 0, 0));
    const eng::Vector3 n = tilt * eng::Vector3(0, 1, 0);
    rb->SetRotation(c.uphill ? tilt : tilt * eng::Quat::AngleAxis(180.0f, eng::Vector3(0, 1, 0)));
    rb->SetPosition(eng::Vector3(-15, 4.66f, 34.27f) + n * (0.5f + 0.64f));
    rb->SetVelocity(eng::Vector3(0.0f));
    rb->SetAngularVelocity(eng::Vector3(0.0f));
    if (c.manualInFirst) {
      car->transmission.transmissionType = TransmissionType::Manual;
      car->transmission.SetGear(1);
    }
    car->input.SetHandbrake(c.handbrake ? 1.0f : 0.0f);
    sw.Frames(int(3 / eng::Time::fixedDeltaTime));
    ASSERT_EQ(car->groundedCount, 4);
    EXPECT_EQ(car->transmission.Gear(), c.manualInFirst ? 1 : 0);
    const eng::Vector3 p0 = car->transform()->position();
    sw.Frames(int(60 / eng::Time::fixedDeltaTime));
    EXPECT_LT(eng::Vec3::Distance(car->transform()->position(), p0), 0.005f);
    EXPECT_EQ(car->groundedCount, 4);
  }
}

// A car driven up the 20-degree slope and braked to a stop holds where it
// stopped, whatever way it points: the tyres hold the contact sideways as
// well as along the wheel. Parked by the brake after the stop, or held by the
// handbrake. After settling it moves less than 5 mm in a minute.
TEST(TestGround, CarDrivenUpTheSlopeAndBrakedHoldsAtAnyHeading) {
  struct Case {
    const char* name;
    float heading;  // degrees from straight up the slope, + to the right
    bool handbrake;
  };
  for (const Case& c : {Case{"straight up, parked", 0, false}, Case{"20 deg right, parked", 20, false},
                        Case{"25 deg left, parked", -25, false}, Case{"15 deg right, handbrake", 15, true},
                        Case{"20 deg left, handbrake", -20, true}}) {
    SCOPED_TRACE(c.name);
    eng::testing::ScopedWorld sw{eng::InstallPhysics};
    auto* car = LoadTestGround();
    ASSERT_NE(car, nullptr);
    eng::Destroy(eng::GameObject::Find("ParkedCar"));
    sw.Frames(1);
    eng::Rigidbody* rb = car->body();
    ASSERT_NE(rb, nullptr);
    // On the flat past the kerb, aimed so its line crosses the slope's middle.
    const float rad = c.heading * eng::Mathf::Deg2Rad;
    const float run = 20.0f;
    rb->SetPosition(eng::Vector3(-15 - std::tan(rad) * run, 0.7f, 34.0f - run - 2.0f));
    rb->SetRotation(eng::Quat::AngleAxis(c.heading, eng::Vector3(0, 1, 0)));
    rb->SetVelocity(eng::Vector3(0.0f));
    rb->SetAngularVelocity(eng::Vector3(0.0f));
    sw.Frames(30);
    eng::InputFeed::SetKey("up", true);
    for (int i = 0; i < 600 && car->transform()->position().z < 28.0f; ++i) sw.Frames(1);
    eng::InputFeed::SetKey("up", false);
    ASSERT_GT(car->transform()->position().y, 3.0f) << "on the slope";
    eng::InputFeed::SetKey("down", true);
    for (int i = 0; i < 600 && std::fabs(car->forwardVelocity) > 0.2f; ++i) sw.Frames(1);
    eng::InputFeed::SetKey("down", false);
    if (c.handbrake) eng::InputFeed::SetKey("space", true);
    sw.Frames(int(4 / eng::Time::fixedDeltaTime));
    ASSERT_EQ(car->groundedCount, 4);
    EXPECT_GT(car->transform()->position().y, 3.0f) << "still on the slope";
    const eng::Vector3 p0 = car->transform()->position();
    sw.Frames(int(60 / eng::Time::fixedDeltaTime));
    EXPECT_LT(eng::Vec3::Distance(car->transform()->position(), p0), 0.005f)
        << "moved from (" << p0.x << ", " << p0.y << ", " << p0.z << ")";
    EXPECT_EQ(car->groundedCount, 4);
    if (c.handbrake) eng::InputFeed::SetKey("space", false);
  }
}

}  // namespace
}  // namespace offroad
