/*
 * Pins the maths helpers to known numbers: scalars, vectors, quaternions and colours. Vectors are
 * compared component by component through ExpectVec, and rotations by the angle between them
 * through ExpectSameRotation, as one rotation can have several quaternions or Euler triples. The
 * SmoothDamp tests carry a velocity from call to call, which the function both reads and updates.
 * Degenerate input such as zero vectors, zero time or parallel axes is tested beside the normal
 * cases, because results must stay finite there.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/math/mathf.h"

namespace eng {
namespace {

// The tolerance is absolute and applies to each component on its own, so callers with larger or
// less exact values pass a wider one.
void ExpectVec(const Vector3& a, const Vector3& b, float tol = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// Same rotation (q and -q are the same orientation).
void ExpectSameRotation(const Quaternion& a, const Quaternion& b, float tolDeg = 1e-2f) {
  EXPECT_LT(Quat::Angle(a, b), tolDeg);
}

// Angles are in degrees. DeltaAngle gives the shorter signed turn, with a half turn reading +180.
// LerpAngle(350, 10, 0.5) adds half of the +20 difference and returns 360, not 0, so its result is
// not wrapped. PingPong(3, 2) has gone 1 past the top and is back at 1.
TEST(Mathf, ScalarHelpersTable) {
  struct Case {
    const char* what;
    float got, want;
  } cases[] = {
      {"Clamp low", Mathf::Clamp(-2.f, -1.f, 1.f), -1.f},
      {"Clamp01 high", Mathf::Clamp01(1.5f), 1.f},
      {"Lerp clamps t", Mathf::Lerp(2.f, 4.f, 2.f), 4.f},
      {"LerpUnclamped", Mathf::LerpUnclamped(2.f, 4.f, 2.f), 6.f},
      {"InverseLerp", Mathf::InverseLerp(2.f, 4.f, 3.f), 0.5f},
      {"InverseLerp equal ends", Mathf::InverseLerp(2.f, 2.f, 3.f), 0.f},
      {"DeltaAngle across 0", Mathf::DeltaAngle(350.f, 10.f), 20.f},
      {"DeltaAngle backwards", Mathf::DeltaAngle(10.f, 350.f), -20.f},
      {"DeltaAngle half turn", Mathf::DeltaAngle(0.f, 180.f), 180.f},
      {"DeltaAngle many turns", Mathf::DeltaAngle(720.f, -30.f), -30.f},
      {"LerpAngle shorter way", Mathf::LerpAngle(350.f, 10.f, 0.5f), 360.f},
      {"MoveTowards step", Mathf::MoveTowards(0.f, 10.f, 3.f), 3.f},
      {"MoveTowards arrives", Mathf::MoveTowards(0.f, 2.f, 3.f), 2.f},
      {"MoveTowards down", Mathf::MoveTowards(5.f, 0.f, 1.f), 4.f},
      {"MoveTowardsAngle wraps", Mathf::MoveTowardsAngle(350.f, 10.f, 5.f), 355.f},
      {"Repeat negative", Mathf::Repeat(-1.f, 360.f), 359.f},
      {"Repeat zero length", Mathf::Repeat(5.f, 0.f), 0.f},
      {"PingPong rising", Mathf::PingPong(1.5f, 2.f), 1.5f},
      {"PingPong falling", Mathf::PingPong(3.f, 2.f), 1.f},
      {"SmoothStep mid", Mathf::SmoothStep(0.f, 10.f, 0.25f), 10.f * (3 * 0.0625f - 2 * 0.015625f)},
      {"SmoothStep clamps", Mathf::SmoothStep(0.f, 10.f, 2.f), 10.f},
      {"Sign of zero is +1", Mathf::Sign(0.f), 1.f},
      {"Sign negative", Mathf::Sign(-3.f), -1.f},
      {"Round half to even", Mathf::Round(2.5f), 2.f},
      {"RoundToInt half to even", float(Mathf::RoundToInt(3.5f)), 4.f},
      {"FloorToInt negative", float(Mathf::FloorToInt(-0.5f)), -1.f},
  };
  for (const auto& c : cases) EXPECT_NEAR(c.got, c.want, 1e-5f) << c.what;
  // Mixed int and float arguments pick the float form.
  EXPECT_EQ(Mathf::Clamp(150.5f, 0, 100), 100.f);
  // An integer form would cut 0.5 down to 0.
  EXPECT_EQ(Mathf::Max(0, 0.5f), 0.5f);
  EXPECT_EQ(Mathf::Clamp(7, 0, 5), 5);
  // In float, 1 + 1e-7 rounds to the next value above 1, so the two differ by one step and ==
  // would be false.
  EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
  EXPECT_FALSE(Mathf::Approximately(1.0f, 1.0001f));
  EXPECT_TRUE(Mathf::Epsilon > 0.0f);
}

TEST(Mathf, SmoothDampConvergesWithoutOvershoot) {
  float v = 0, x = 0;
  float prev = x;
  for (int i = 0; i < 600; ++i) {
    // v has to live outside the loop: each call continues with the velocity the last one left. 600
    // steps of 1/60 s make 10 s, far longer than the smooth time of 0.3 s.
    x = Mathf::SmoothDamp(x, 10.f, v, 0.3f, Mathf::Infinity, 1.f / 60);
    EXPECT_LE(x, 10.f);
    EXPECT_GE(x, prev);
    prev = x;
  }
  EXPECT_NEAR(x, 10.f, 1e-3f);
}

TEST(Mathf, SmoothDampMatchesTheClosedFormStep) {
  // One step by hand: omega = 2 / 0.5, x = omega * 0.1.
  float v = 1.0f;
  float omega = 4.0f, xx = 0.4f;
  // This polynomial stands in for exp(-xx): with xx = 0.4 it gives 1 / 1.49184, about 0.6703.
  float e = 1 / (1 + xx + 0.48f * xx * xx + 0.235f * xx * xx * xx);
  // change is current minus target, -5, so tmp = (1 - 20) * 0.1 = -1.9. That makes the expected
  // velocity 8.6 * e, about 5.76, and the expected position 5 - 6.9 * e, about 0.375.
  float change = 0 - 5.f, tmp = (1.0f + omega * change) * 0.1f;
  float wantV = (1.0f - omega * tmp) * e;
  float want = 5.f + (change + tmp) * e;
  float got = Mathf::SmoothDamp(0.f, 5.f, v, 0.5f, Mathf::Infinity, 0.1f);
  EXPECT_NEAR(got, want, 1e-5f);
  EXPECT_NEAR(v, wantV, 1e-5f);
}

TEST(Mathf, SmoothDampGuards) {
  // Zero or negative delta: nothing moves, the state is kept.
  float v = 2.f;
  EXPECT_EQ(Mathf::SmoothDamp(1.f, 5.f, v, 0.2f, Mathf::Infinity, 0.f), 1.f);
  EXPECT_EQ(v, 2.f);
  EXPECT_EQ(Mathf::SmoothDamp(1.f, 5.f, v, 0.2f, Mathf::Infinity, -1.f), 1.f);
  // Zero smooth time: finite, and all but there in one step.
  v = 0;
  // In the formula of the step test, omega = 2 / smoothTime would divide by zero here, so both the
  // result and the velocity are checked for being finite.
  float r = Mathf::SmoothDamp(1.f, 5.f, v, 0.f, Mathf::Infinity, 1.f / 60);
  EXPECT_TRUE(std::isfinite(r));
  EXPECT_TRUE(std::isfinite(v));
  EXPECT_NEAR(r, 5.f, 1e-3f);
  // Speed limit.
  v = 0;
  float p = 0;
  for (int i = 0; i < 10; ++i) {
    float n = Mathf::SmoothDamp(p, 1000.f, v, 0.1f, 2.f, 0.1f);
    // At most 2 units per second for 0.1 s is 0.2 per step; the rest is room for rounding. The
    // target is so far off that the limit applies in all ten steps.
    EXPECT_LE(n - p, 2.f * 0.1f + 1e-4f);
    p = n;
  }
  // Angle form goes the short way.
  v = 0;
  float a = Mathf::SmoothDampAngle(350.f, 10.f, v, 0.2f, Mathf::Infinity, 0.05f);
  // The short way from 350 to 10 goes up through 360, so the angle must rise. The long way would
  // lower it.
  EXPECT_GT(a, 350.f);
}

TEST(Vec3, AnglesProjectionsAndZeroSafety) {
  EXPECT_NEAR(Vec3::Angle(Vec3::forward, Vec3::right), 90.f, 1e-4f);
  EXPECT_NEAR(Vec3::Angle(Vec3::forward, Vec3::back), 180.f, 1e-4f);
  // The cosine of so small an angle rounds to 1 in float, so an arc cosine of the dot product
  // would give 0 instead of about 0.0057 degrees.
  EXPECT_NEAR(Vec3::Angle(Vector3(1, 0, 0), Vector3(1, 1e-4f, 0)), 1e-4f * Mathf::Rad2Deg, 1e-5f);
  // A zero vector has no direction; the angle reads 0 rather than NaN.
  EXPECT_EQ(Vec3::Angle(Vec3::zero, Vec3::up), 0.f);
  // Turning forward towards right about up is positive.
  EXPECT_NEAR(Vec3::SignedAngle(Vec3::forward, Vec3::right, Vec3::up), 90.f, 1e-4f);
  EXPECT_NEAR(Vec3::SignedAngle(Vec3::forward, Vec3::left, Vec3::up), -90.f, 1e-4f);
  EXPECT_EQ(Vec3::Cross(Vec3::right, Vec3::up), Vec3::forward);

  // The length of the axis must not matter: dot 8 over squared length 4 gives 2, times (0, 2, 0)
  // is (0, 4, 0).
  ExpectVec(Vec3::Project(Vector3(3, 4, 5), Vector3(0, 2, 0)), Vector3(0, 4, 0));
  ExpectVec(Vec3::Project(Vector3(3, 4, 5), Vec3::zero), Vec3::zero);
  ExpectVec(Vec3::ProjectOnPlane(Vector3(3, 4, 5), Vec3::up), Vector3(3, 0, 5));
  ExpectVec(Vec3::ClampMagnitude(Vector3(0, 0, 10), 2.f), Vector3(0, 0, 2));
  ExpectVec(Vec3::ClampMagnitude(Vector3(0, 0, 1), 2.f), Vector3(0, 0, 1));
  ExpectVec(Vec3::MoveTowards(Vec3::zero, Vector3(10, 0, 0), 3.f), Vector3(3, 0, 0));
  ExpectVec(Vec3::MoveTowards(Vec3::zero, Vector3(1, 0, 0), 3.f), Vector3(1, 0, 0));
  ExpectVec(Vec3::Normalized(Vector3(0, 3, 4)), Vector3(0, 0.6f, 0.8f));
  // A vector this short counts as having no direction and becomes zero instead of being blown up
  // to length 1.
  ExpectVec(Vec3::Normalized(Vector3(1e-6f, 0, 0)), Vec3::zero);
  ExpectVec(Vec3::Reflect(Vector3(1, -1, 0), Vec3::up), Vector3(1, 1, 0));
  ExpectVec(Vec3::Scale(Vector3(1, 2, 3), Vector3(2, 2, 2)), Vector3(2, 4, 6));
  EXPECT_NEAR(Vec3::Distance(Vector3(1, 0, 0), Vector3(4, 4, 0)), 5.f, 1e-6f);
  EXPECT_NEAR(Vec2::Angle(Vector2(1, 0), Vector2(0, -1)), 90.f, 1e-4f);
  // In the plane, counter-clockwise is positive, so turning from +x to -y is -90.
  EXPECT_NEAR(Vec2::SignedAngle(Vector2(1, 0), Vector2(0, -1)), -90.f, 1e-4f);
}

TEST(Vec3, SmoothDampConvergesAndGuards) {
  Vector3 vel(0), p(0), target(3, -4, 12);
  for (int i = 0; i < 600; ++i) p = Vec3::SmoothDamp(p, target, vel, 0.25f, Mathf::Infinity, 1.f / 60);
  ExpectVec(p, target, 1e-3f);
  vel = Vector3(1, 2, 3);
  ExpectVec(Vec3::SmoothDamp(p, Vec3::zero, vel, 0.25f, Mathf::Infinity, 0.f), p);
  ExpectVec(vel, Vector3(1, 2, 3));
  // The assignment inside the call resets vel and still passes vel itself, so the function can
  // write the new velocity to it.
  Vector3 r = Vec3::SmoothDamp(Vec3::zero, target, vel = Vector3(0), 0.f, Mathf::Infinity, 0.02f);
  EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(vel.x));
}

// The frame is x right, y up, z forward; a positive turn about up takes
// forward to right. GLM's own maths are right-handed, so this is the test
// that the conventions line up.
TEST(Quat, HandednessAndAxes) {
  ExpectVec(Quat::AngleAxis(90, Vec3::up) * Vec3::forward, Vec3::right);
  ExpectVec(Quat::AngleAxis(90, Vec3::right) * Vec3::forward, Vec3::down);  // nose down
  ExpectVec(Quat::AngleAxis(90, Vec3::forward) * Vec3::right, Vec3::up);
  ExpectVec(Quat::Euler(0, 90, 0) * Vec3::forward, Vec3::right);
  ExpectVec(Quat::Rotate(Quat::Euler(0, -90, 0), Vec3::forward), Vec3::left);
  // The axis need not have length 1, and a zero axis gives no rotation.
  ExpectSameRotation(Quat::AngleAxis(30, Vector3(0, 5, 0)), Quat::Euler(0, 30, 0));
  ExpectSameRotation(Quat::AngleAxis(30, Vec3::zero), Quat::Identity());
}

TEST(Quat, EulerOrderIsZThenXThenY) {
  Quaternion q = Quat::Euler(30, 40, 50);
  // A quaternion product applies its rightmost factor first, so z stands last in the expression.
  Quaternion composed = Quat::AngleAxis(40, Vec3::up) * Quat::AngleAxis(30, Vec3::right) *
                        Quat::AngleAxis(50, Vec3::forward);
  ExpectSameRotation(q, composed);
  // Roll first, then pitch, then yaw: roll leaves forward alone.
  Vector3 f = q * Vec3::forward;
  ExpectVec(f, Quat::Euler(30, 40, 0) * Vec3::forward);
}

TEST(Quat, ToEulerRoundTripsIntoZeroTo360) {
  struct Case {
    Vector3 in, out;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 0}},
      {{10, 20, 30}, {10, 20, 30}},
      {{-10, -20, -30}, {350, 340, 330}},
      {{80, 190, 5}, {80, 190, 5}},
      {{0, 720 + 45, 0}, {0, 45, 0}},
      {{-85, 0, 170}, {275, 0, 170}},
  };
  for (const auto& c : cases) {
    Vector3 e = Quat::ToEuler(Quat::Euler(c.in));
    SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
    ExpectVec(e, c.out, 2e-3f);
    // The tolerance above would let a pitch of -0.001 pass for 0; this holds the range to [0,
    // 360).
    EXPECT_GE(e.x, 0.f);
    EXPECT_LT(e.x, 360.f);
  }
  // Pitch beyond 90 reads back as another triple of the same rotation.
  Quaternion q = Quat::Euler(120, 10, 20);
  // Rotations are compared, not triples: (120, 10, 20) can also be written as (60, 190, 200).
  ExpectSameRotation(Quat::Euler(Quat::ToEuler(q)), q);
  // Gimbal lock: the rotation survives, z reads 0.
  Quaternion g = Quat::Euler(90, 30, 0);
  Vector3 ge = Quat::ToEuler(g);
  ExpectSameRotation(Quat::Euler(ge), g, 0.1f);
  EXPECT_NEAR(ge.z, 0.f, 1e-3f);
  g = Quat::Euler(-90, 30, 40);
  // At a pitch of -90, yaw and roll turn about the same line and add up: (-90, 30, 40) is the same
  // rotation as (-90, 70, 0). The single angles cannot be recovered, only the rotation.
  ExpectSameRotation(Quat::Euler(Quat::ToEuler(g)), g, 0.1f);
}

TEST(Quat, LookRotationFromToAndInterpolation) {
  Quaternion q = Quat::LookRotation(Vec3::right, Vec3::up);
  ExpectVec(q * Vec3::forward, Vec3::right);
  ExpectVec(q * Vec3::up, Vec3::up);
  Quaternion tilted = Quat::LookRotation(Vector3(0, 0, 1), Vector3(1, 1, 0));
  ExpectVec(tilted * Vec3::forward, Vec3::forward);
  ExpectVec(tilted * Vec3::up, Vec3::Normalized(Vector3(1, 1, 0)));
  ExpectSameRotation(Quat::LookRotation(Vec3::zero), Quat::Identity());
  // The two directions have no cross product to build a frame from. Only forward is checked, since
  // the roll about it is left open.
  ExpectVec(Quat::LookRotation(Vec3::up, Vec3::up) * Vec3::forward, Vec3::up);  // up parallel to forward

  ExpectVec(Quat::FromToRotation(Vec3::forward, Vec3::up) * Vec3::forward, Vec3::up);
  // Opposite vectors give no rotation axis of their own, so one at right angles has to be chosen.
  // Two different pairs are tried, as an axis that suits one may be parallel to the other.
  ExpectVec(Quat::FromToRotation(Vec3::forward, Vec3::back) * Vec3::forward, Vec3::back);
  ExpectVec(Quat::FromToRotation(Vec3::right, Vec3::left) * Vec3::right, Vec3::left);

  Quaternion a = Quat::Identity(), b = Quat::Euler(0, 90, 0);
  ExpectSameRotation(Quat::Slerp(a, b, 0.5f), Quat::Euler(0, 45, 0));
  ExpectSameRotation(Quat::Slerp(a, b, 3.f), b);
  // Lerp matches Slerp at the halfway point by symmetry; elsewhere the two may differ slightly.
  ExpectSameRotation(Quat::Lerp(a, b, 0.5f), Quat::Euler(0, 45, 0));
  // Shorter way even when the second quaternion has the other sign.
  ExpectSameRotation(Quat::Slerp(a, -b, 0.5f), Quat::Euler(0, 45, 0));
  EXPECT_NEAR(Quat::Angle(a, b), 90.f, 1e-3f);
  // The cosine of half this angle is within about 1e-7 of 1, where float has too few steps for an
  // arc cosine to meet this tolerance.
  EXPECT_NEAR(Quat::Angle(a, Quat::Euler(0, 0.05f, 0)), 0.05f, 1e-3f);
  ExpectSameRotation(Quat::RotateTowards(a, b, 30.f), Quat::Euler(0, 30, 0));
  // A step larger than the remaining angle stops at the target and does not pass it.
  ExpectSameRotation(Quat::RotateTowards(a, b, 300.f), b);
  ExpectSameRotation(Quat::Inverse(b) * b, Quat::Identity());
}

TEST(Color, LerpAndConstants) {
  EXPECT_EQ(Color::Lerp(Color::black, Color::white, 0.5f), Color(0.5f, 0.5f, 0.5f, 1));
  // t is limited to 1, so the colour stops at white, although colours themselves may exceed 1.
  EXPECT_EQ(Color::Lerp(Color::black, Color::white, 4.f), Color::white);
  EXPECT_EQ(Color(3, 0, 0, 3) * 0.5f, Color(1.5f, 0, 0, 1.5f));  // HDR values are not clamped
  EXPECT_EQ(Color::clear.a, 0.f);
}

}  // namespace
}  // namespace eng
