// Tweens: eases, start value read after the delay, scaled and real time, the
// completion, and a tween that outlives its target.
#include <gtest/gtest.h>

#include "platform/core/gameobject.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/core/transform.h"
#include "platform/testing/scoped_world.h"
#include "platform/tween/tween.h"

namespace eng {
namespace {

TEST(Tween, EasesStartAtZeroEndAtOneAndBackOvershoots) {
  for (Ease e : {Ease::Linear, Ease::InOutCubic, Ease::OutCubic, Ease::InOutBack, Ease::OutBack, Ease::InFlash,
                 Ease::OutCirc, Ease::InOutSine}) {
    EXPECT_NEAR(EaseValue(e, 0), 0, 1e-5) << int(e);
    EXPECT_NEAR(EaseValue(e, 1), 1, 1e-5) << int(e);
    EXPECT_NEAR(EaseValue(e, 2), 1, 1e-5) << "clamped " << int(e);
  }
  EXPECT_NEAR(EaseValue(Ease::InOutCubic, 0.5f), 0.5f, 1e-5);
  EXPECT_LT(EaseValue(Ease::InOutBack, 0.1f), 0);  // backs off before it goes
  EXPECT_GT(EaseValue(Ease::OutBack, 0.8f), 1);    // and overshoots on the way in
}

TEST(Tween, ReadsItsStartAfterTheDelayAndLandsExactlyOnTheGoal) {
  testing::ScopedWorld sw;  // lockstep: 0.02 s a frame
  GameObject* go = GameObject::Create("badge");
  Transform* t = go->transform();
  int done = 0;
  TweenLocalScale(t, Vector3(2, 2, 2), 0.5f, {.ease = Ease::InOutCubic, .delay = 0.1f, .onComplete = [&] { ++done; }});
  t->SetLocalScale(Vector3(0, 0, 0));  // moved before the delay ends: the tween starts from here
  sw.Frames(6);
  EXPECT_LT(t->localScale().x, 0.1f);
  sw.Frames(20);
  EXPECT_GT(t->localScale().x, 0.2f);
  EXPECT_LT(t->localScale().x, 2.0f);
  EXPECT_EQ(done, 0);
  sw.Frames(10);
  EXPECT_FLOAT_EQ(t->localScale().x, 2.0f);
  EXPECT_EQ(done, 1);
}

TEST(Tween, GameTimeTweensWaitWhilePausedRealTimeOnesRunOn) {
  testing::ScopedWorld sw;
  GameObject* go = GameObject::Create("panel");
  float scaled = 0, real = 0;
  TweenFloat(go, [&] { return scaled; }, [&](float v) { scaled = v; }, 1, 0.2f);
  TweenDefaults::unscaled = true;
  TweenFloat(go, [&] { return real; }, [&](float v) { real = v; }, 1, 0.2f);
  Time::timeScale = 0;
  sw.Seconds(0.5);
  EXPECT_FLOAT_EQ(real, 1);
  EXPECT_FLOAT_EQ(scaled, 0);
  Time::timeScale = 1;
  sw.Seconds(0.5);
  EXPECT_FLOAT_EQ(scaled, 1);
}

TEST(Tween, StopsWhenItsTargetIsDestroyed) {
  testing::ScopedWorld sw;
  GameObject* go = GameObject::Create("sparkle");
  int writes = 0;
  bool completed = false;
  TweenFloat(go, [] { return 0.0f; }, [&](float) { ++writes; }, 1, 1.0f, {.onComplete = [&] { completed = true; }});
  sw.Frames(3);
  const int before = writes;
  Destroy(go);
  sw.Frames(60);
  EXPECT_LE(writes, before + 1);
  EXPECT_FALSE(completed);
}

}  // namespace
}  // namespace eng
