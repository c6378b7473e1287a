// The test ground and the car template: the scene loads, the host names the
// player's car, the keyboard drives it through the desktop input manager.
#include <gtest/gtest.h>

#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/testing/scoped_world.h"
#include "vehicle/ground_detection.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/vehicle_host.h"
#include "vehicle/wheel_controller.h"

namespace offroad {
namespace {

TEST(TestGround, KeyboardDrivesThePlayersCar) {
  eng::testing::ScopedWorld sw;
  eng::Assets::SetRoot(OFFROAD_SOURCE_DIR "/assets");
  std::string err;
  ASSERT_TRUE(eng::World::Get().LoadSceneNow("TestGround", &err)) << err;
  auto* car = eng::GameObject::Find("PlayerCar")->GetComponent<VehicleController>();
  ASSERT_NE(car, nullptr);
  ASSERT_NE(VehicleHost::current, nullptr);
  EXPECT_EQ(VehicleHost::current->PlayerCar(), car);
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

}  // namespace
}  // namespace offroad
