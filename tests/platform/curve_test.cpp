#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/math/curve.h"
#include "platform/math/mathf.h"

namespace eng {
namespace {

TEST(AnimationCurve, HoldsEndValuesOutsideTheKeys) {
  AnimationCurve c({Keyframe(1, 10, 0, 0), Keyframe(3, 20, 0, 0)});
  EXPECT_EQ(c.Evaluate(-5), 10.f);
  EXPECT_EQ(c.Evaluate(1), 10.f);
  EXPECT_EQ(c.Evaluate(3), 20.f);
  EXPECT_EQ(c.Evaluate(100), 20.f);
  EXPECT_EQ(AnimationCurve().Evaluate(1), 0.f);
  EXPECT_EQ(AnimationCurve({Keyframe(2, 7)}).Evaluate(-1), 7.f);
}

// Zero tangents are the flat-tangent form p + (q - p) smoothstep(u).
TEST(AnimationCurve, FlatTangentsGiveSmoothstep) {
  AnimationCurve c({Keyframe(0, 1, 0, 0), Keyframe(2, 0, 0, 0), Keyframe(4, 3, 0, 0)});
  for (float t : {0.1f, 0.5f, 1.0f, 1.7f, 2.5f, 3.9f}) {
    float want = t < 2 ? 1 + (0 - 1) * Mathf::SmoothStep(0, 1, t / 2) : 0 + 3 * Mathf::SmoothStep(0, 1, (t - 2) / 2);
    EXPECT_NEAR(c.Evaluate(t), want, 1e-5f) << t;
  }
}

TEST(AnimationCurve, HermiteUsesTangentsAsSlopes) {
  // Tangent 2 on both ends of (0,0)-(1,2): exactly the line v = 2t.
  AnimationCurve c({Keyframe(0, 0, 2, 2), Keyframe(1, 2, 2, 2)});
  EXPECT_NEAR(c.Evaluate(0.3f), 0.6f, 1e-6f);
  // Uneven spacing: tangents stay slopes per unit time.
  AnimationCurve d({Keyframe(0, 0, 0.5f, 0.5f), Keyframe(10, 5, 0.5f, 0.5f)});
  EXPECT_NEAR(d.Evaluate(4), 2.f, 1e-5f);
  // A non-finite tangent steps.
  float inf = std::numeric_limits<float>::infinity();
  AnimationCurve s({Keyframe(0, 1, 0, inf), Keyframe(1, 5, 0, 0)});
  EXPECT_EQ(s.Evaluate(0.9f), 1.f);
  EXPECT_EQ(s.Evaluate(1.0f), 5.f);
}

TEST(AnimationCurve, AutoTangentsFollowTheNeighbourSecant) {
  // Two keys: a straight line (the default spring curve must be linear).
  AnimationCurve spring;
  spring.AddKey(0, 0);
  spring.AddKey(1, 1);
  for (float t : {0.1f, 0.25f, 0.5f, 0.9f}) EXPECT_NEAR(spring.Evaluate(t), t, 1e-6f);
  AnimationCurve damper;
  damper.AddKey(0, 0);
  damper.AddKey(100, 400);
  EXPECT_NEAR(damper.Evaluate(25), 100.f, 1e-3f);

  // Interior key: slope of its neighbours' secant; ends: slope to the neighbour.
  AnimationCurve c;
  c.AddKey(2, 4);
  c.AddKey(0, 0);  // added out of order
  c.AddKey(4, 0);
  ASSERT_EQ(c.length(), 3);
  EXPECT_EQ(c.keys()[0].time, 0.f);
  EXPECT_NEAR(c.keys()[1].inTangent, 0.f, 1e-6f);
  EXPECT_NEAR(c.keys()[1].outTangent, 0.f, 1e-6f);
  EXPECT_NEAR(c.keys()[0].outTangent, 2.f, 1e-6f);
  EXPECT_NEAR(c.keys()[2].inTangent, -2.f, 1e-6f);
  // Adding a key updates its neighbours' automatic tangents.
  EXPECT_EQ(c.AddKey(3, 3), 2);
  EXPECT_NEAR(c.keys()[1].outTangent, (3.f - 0.f) / (3.f - 0.f), 1e-6f);
  EXPECT_NEAR(c.keys()[3].inTangent, (0.f - 3.f) / (4.f - 3.f), 1e-6f);
  // Points on a line stay on it.
  AnimationCurve line;
  for (int i = 0; i <= 5; ++i) line.AddKey(float(i * i), 3.f * float(i * i) + 1);
  EXPECT_NEAR(line.Evaluate(7.3f), 3.f * 7.3f + 1, 1e-4f);
}

TEST(AnimationCurve, AddKeyRefusesADuplicateTime) {
  AnimationCurve c;
  EXPECT_EQ(c.AddKey(1, 1), 0);
  EXPECT_EQ(c.AddKey(0, 5), 0);
  EXPECT_EQ(c.AddKey(1, 9), -1);
  EXPECT_EQ(c.length(), 2);
  EXPECT_EQ(c.Evaluate(1), 1.f);
  // Explicit tangents are left alone by the automatic rule.
  c.AddKey(Keyframe(2, 0, 7, 7));
  EXPECT_EQ(c.keys()[2].inTangent, 7.f);
}

TEST(AnimationCurve, LinearHelper) {
  AnimationCurve c = AnimationCurve::Linear(1, 0, 3, 10);
  EXPECT_NEAR(c.Evaluate(2), 5.f, 1e-6f);
  EXPECT_EQ(c.Evaluate(0), 0.f);
  EXPECT_EQ(c.Evaluate(4), 10.f);
}

}  // namespace
}  // namespace eng
