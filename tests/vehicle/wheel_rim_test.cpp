// The rim band follows its wheel in the car's shape: over the top of the
// tyre and turned with the steering, at every step.
#include <gtest/gtest.h>

#include "car_fixture.h"

namespace offroad {
namespace {

using testing::CarSpec;
using testing::CarWorld;

TEST(WheelRim, TheBandFollowsTheWheelWithTravelSteerAndRimOffset) {
  CarSpec s;
  s.ground = "bumps";
  s.position = {0, 0.75f, 0};
  CarWorld w(s);
  ASSERT_TRUE(w.loaded);
  for (WheelController* wc : w.wc) wc->SetRimOffset(0.06f);
  const int32_t rims = 1 << eng::Physics::kIgnoreRaycastLayer;
  int checked = 0;
  for (int i = 0; i < 90; ++i) {
    w.vc->input.SetVertical(0.5f);
    w.vc->input.SetHorizontal(i < 45 ? 0.8f : -0.8f);
    // The wheels step before the car moves in the physics step: what they
    // place rides with the car from there.
    const eng::Vector3 p0 = w.go->transform()->position();
    const eng::Quaternion q0 = w.go->transform()->rotation();
    w.Frames(1);
    if (i % 15 != 14) continue;
    const eng::Quaternion turn = w.go->transform()->rotation() * glm::conjugate(q0);
    auto point = [&](const eng::Vector3& p) { return w.go->transform()->position() + turn * (p - p0); };
    for (WheelController* wc : w.wc) {
      SCOPED_TRACE(wc->gameObject()->name + " at frame " + std::to_string(i));
      const float r = wc->radius();
      const eng::Vector3 centre = point(wc->wheel.worldPosition), up = turn * wc->wheel.up;
      const eng::Vector3 forward = turn * wc->wheel.forward;
      // Down onto the top of the band, a radius over the wheel's centre.
      eng::RaycastHit hit;
      ASSERT_TRUE(eng::Physics::Raycast(centre + up * 2.0f, -up, hit, 3, rims, eng::QueryTriggerInteraction::Ignore));
      EXPECT_NEAR(hit.distance, 2 - r, 0.02f);
      // Into its front at 30 degrees up, along the steered wheel's heading.
      const eng::Vector3 front = centre + up * (0.5f * r) + forward * 2.0f;
      ASSERT_TRUE(eng::Physics::Raycast(front, -forward, hit, 3, rims, eng::QueryTriggerInteraction::Ignore));
      EXPECT_NEAR(hit.distance, 2 - 0.866f * r, 0.03f);
      // The object carries the same pose.
      const eng::Transform* rim = wc->transform()->Find("RimCollider");
      ASSERT_NE(rim, nullptr);
      EXPECT_LT(eng::Vec3::Magnitude(rim->position() - centre), 1e-4f);
      EXPECT_LT(eng::Vec3::Magnitude(rim->forward() - forward), 1e-4f);
      ++checked;
    }
  }
  EXPECT_EQ(checked, 24);
  EXPECT_GT(std::abs(w.wc[0]->steerAngle()), 5.0f);
}

}  // namespace
}  // namespace offroad
