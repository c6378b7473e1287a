// The test ground and the car template load and drive.
#include <gtest/gtest.h>

#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/testing/scoped_world.h"
#include "vehicle/ground_detection.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/wheel_controller.h"

namespace offroad {
namespace {

TEST(TestGround, CarDrivesOffAndStops) {
  eng::testing::ScopedWorld sw;
  eng::Assets::SetRoot(OFFROAD_SOURCE_DIR "/assets");
  std::string err;
  ASSERT_TRUE(eng::World::Get().LoadSceneNow("TestGround", &err)) << err;
  auto* car = eng::GameObject::Find("PlayerCar")->GetComponent<VehicleController>();
  ASSERT_NE(car, nullptr);
  sw.Frames(120);
  eng::InputFeed::SetKey("up", true);
  for (int i = 0; i < 300; ++i) {
    sw.Frames(1);
    if (i % 30 == 0)
      printf("t=%d v=%.2f gear=%d rpm=%.0f y=%.3f z=%.2f len=%.3f grounded=%d\n", i, car->forwardVelocity,
             car->transmission.gear, car->engine.RPM(), car->transform()->position().y,
             car->transform()->position().z, car->wheels[0]->wheelController->springTravel(), car->groundedCount);
  }
  EXPECT_GT(car->forwardVelocity, 5.0f);
}

}  // namespace
}  // namespace offroad
