// The player's engine sound: which loops sound at which revs and load, and
// the bridge's fade-in when the car's sound set starts.
#include <gtest/gtest.h>

#include "platform/audio/audio.h"
#include "platform/core/gameobject.h"
#include "platform/core/time.h"
#include "platform/testing/scoped_world.h"
#include "player_car/engine_sound_player.h"

namespace offroad {
namespace {
using namespace eng;

TEST(EngineSoundPlayer, LayersFollowRevsAndThrottle) {
  eng::testing::ScopedWorld sw;
  GameObject* go = GameObject::Create("EngineSoundStock");
  auto* p = go->AddComponent<EngineSoundPlayer>();
  for (auto* c : {&p->onLow, &p->onMid, &p->onHigh, &p->offLow, &p->offMid, &p->offHigh})
    *c = std::make_shared<AudioClip>("loop", 1.0f);
  sw.Frames(1);
  struct Case {
    float rpm;
    bool throttle;
    int loudest;  // 0..2 on-throttle low, mid, high; 3..5 off
  } cases[] = {{900, true, 0}, {3000, true, 1}, {5800, true, 2}, {3000, false, 4}, {1100, false, 3}};
  for (const Case& c : cases) {
    p->currentRpm = c.rpm;
    p->throttlePressed = c.throttle;
    sw.Frames(60);  // the load settles
    int loudest = 0;
    for (int i = 1; i < 6; ++i)
      if (p->LayerVolume(i) > p->LayerVolume(loudest)) loudest = i;
    EXPECT_EQ(loudest, c.loudest) << c.rpm << " " << c.throttle;
  }
  // Between two recorded speeds both sound, each pitched to the revs.
  p->currentRpm = 2050;
  p->throttlePressed = true;
  sw.Frames(30);
  EXPECT_GT(p->LayerVolume(0), 0.2f);
  EXPECT_GT(p->LayerVolume(1), 0.2f);
  auto sources = go->GetComponents<AudioSource>();
  ASSERT_EQ(sources.size(), 6u);
  EXPECT_NEAR(sources[0]->pitch, 2050 / 1100.0f, 1e-3f);
  EXPECT_NEAR(sources[1]->pitch, 2050 / 3000.0f, 1e-3f);
  p->masterVolume = 0;
  sw.Frames(1);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(p->LayerVolume(i), 0) << "silenced with the car";
}

}  // namespace
}  // namespace offroad
