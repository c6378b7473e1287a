// The wheels' ray pass: before each fixed step it casts every wheel's rays,
// the wheels take its answers, and a wheel whose rays changed since casts its
// own. Either way a car drives exactly as it would without the pass.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "car_fixture.h"
#include "platform/core/world.h"
#include "vehicle/wheel_ray_pass.h"

namespace offroad {
namespace {

using testing::CarSpec;
using testing::CarWorld;

// A drive over a bumpy grid with a turn in it, so the rays cross cells.
CarSpec BumpyDrive(bool singleRay) {
  CarSpec s;
  s.singleRay = singleRay;
  s.position = {0.3f, 0.75f, 0.2f};
  s.euler = {0, 17, 0};
  s.ground = "bumps";
  return s;
}

struct Pose {
  eng::Vector3 position;
  eng::Quaternion rotation;
  float springs[4];
};

std::vector<Pose> Drive(bool withPass, bool singleRay, long long* served, long long* own) {
  CarWorld w(BumpyDrive(singleRay));
  EXPECT_TRUE(w.loaded);
  std::vector<Pose> out;
  if (!w.loaded) return out;
  if (!withPass) eng::World::Get().stages.rayPass = nullptr;
  WheelRayPass::Get().ResetCounts();
  for (int i = 0; i < 150; ++i) {
    w.vc->input.SetVertical(i < 100 ? 0.6f : 0.0f);
    w.vc->input.SetHorizontal(i > 60 ? 0.5f : 0.0f);
    w.Frames(1);
    Pose p{w.go->transform()->position(), w.go->transform()->rotation(), {}};
    for (int k = 0; k < 4; ++k) p.springs[k] = w.wc[k]->spring.length;
    out.push_back(p);
  }
  *served = WheelRayPass::Get().served();
  *own = WheelRayPass::Get().ownCasts();
  return out;
}

TEST(WheelRayPass, ServesEveryWheelAndDrivesAsTheWheelsOwnRays) {
  for (bool single : {false, true}) {
    SCOPED_TRACE(single ? "single ray" : "grid");
    long long served = 0, own = 0, servedOff = 0, ownOff = 0;
    const std::vector<Pose> with = Drive(true, single, &served, &own);
    const std::vector<Pose> without = Drive(false, single, &servedOff, &ownOff);
    ASSERT_EQ(with.size(), without.size());
    ASSERT_FALSE(with.empty());
    // Installed, the pass answers every wheel of every step; without it
    // every wheel casts its own.
    EXPECT_EQ(own, 0);
    EXPECT_GE(served, 4 * 140);
    EXPECT_EQ(servedOff, 0);
    EXPECT_EQ(ownOff, served);
    // The same answers, to the bit: the car moved.
    EXPECT_GT(eng::Vec3::Magnitude(with.back().position - with.front().position), 2.0f);
    for (size_t i = 0; i < with.size(); ++i) {
      ASSERT_EQ(std::memcmp(&with[i], &without[i], sizeof(Pose)), 0) << "step " << i;
    }
  }
}

// Code that moves the car between the pass and the wheels' step (a reset,
// a teleport in FixedUpdate) changes the rays: the wheels cast their own
// and see where the car is now, not the pass's stale ground.
struct MoveAfterPass final : eng::IRayPass {
  eng::Transform* car = nullptr;
  bool lift = false;
  void Run() override {
    WheelRayPass::Get().Run();
    if (lift) car->SetPosition(car->position() + eng::Vector3(0, 3, 0));
  }
};

TEST(WheelRayPass, AWheelWhoseRaysChangedCastsItsOwn) {
  for (bool single : {false, true}) {
    SCOPED_TRACE(single ? "single ray" : "grid");
    CarWorld w(BumpyDrive(single));
    ASSERT_TRUE(w.loaded);
    MoveAfterPass stage;
    stage.car = w.go->transform();
    eng::World::Get().stages.rayPass = &stage;
    w.Frames(60);
    for (WheelController* wc : w.wc) EXPECT_TRUE(wc->isGrounded());
    const long long own = WheelRayPass::Get().ownCasts();
    stage.lift = true;
    w.Frames(1);
    EXPECT_EQ(WheelRayPass::Get().ownCasts(), own + 4);
    for (WheelController* wc : w.wc) EXPECT_FALSE(wc->isGrounded());
  }
}

}  // namespace
}  // namespace offroad
