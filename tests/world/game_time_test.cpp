// The world clock: start from the store, the day factor, the light switches
// and what the factor drives.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/audio/audio.h"
#include "platform/core/gameobject.h"
#include "platform/core/time.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/particles.h"
#include "platform/render/settings.h"
#include "platform/render/volume.h"
#include "platform/store/player_prefs.h"
#include "platform/physics/install.h"
#include "platform/testing/scoped_world.h"
#include "shell/sound_controller.h"
#include "world/game_time.h"
#include "platform/traffic/traffic_system.h"
#include "world/traffic_component.h"

namespace offroad {
namespace {

using eng::Color;

// Checks the world clock on a day of 900 s, where an hour lasts 37.5 s and 0 is midnight.
// MakeClock seeds the store and adds the component, and the first Frame brings its outputs up to
// date. After that the tests write _timeOfDay directly, run one more frame and read what the clock
// derived from it: the day factor `test`, the light switches, the clock text and the blended scene
// settings. Setting the time scale to 0 lets a frame refresh those outputs without moving the
// time.
class GameTimeTest : public ::testing::Test {
 protected:
  // Declared first, so the world exists before the rest of the fixture and outlives it. Googletest
  // builds a new fixture for each test, so each gets its own world.
  eng::testing::ScopedWorld sw{eng::InstallPhysics};
  GameTime* clock = nullptr;
  int switches = 0;

  // A clock with the default settings; `stored` goes into "GameTime" first.
  GameTime* MakeClock(std::optional<float> stored = std::nullopt) {
    // Written before the component is added, so the clock finds it when it reads its start time.
    // Without an argument the key is not touched, and the clock meets a fresh store.
    if (stored) eng::PlayerPrefs::SetFloat("GameTime", *stored);
    eng::GameObject* go = eng::GameObject::Create("GameTime");
    clock = go->AddComponent<GameTime>();
    return clock;
  }
  void Frame() { sw.Frames(1); }
};

TEST_F(GameTimeTest, AFreshStoreStartsAtNoonInFullDaylight) {
  MakeClock();
  Frame();
  // 450 s is half of the day. The tolerance leaves room for the 0.02 s that the frame itself adds.
  EXPECT_NEAR(clock->_timeOfDay, 450, 0.05);
  EXPECT_EQ(clock->oclockstring, "12:00");
  EXPECT_EQ(clock->test, 1.0f);
  // The phase still reads SunRise at noon; it does not mean only the moment of dawn.
  EXPECT_EQ(clock->_tod, GameTime::TimeOfDay::SunRise);
  EXPECT_FLOAT_EQ(clock->sunRise, 0.28f * 900);
  EXPECT_FLOAT_EQ(clock->sunSet, 0.75f * 900);
  EXPECT_EQ(GameTime::obj.get(), clock);
  EXPECT_FLOAT_EQ(GameTime::timeOfDay, clock->_timeOfDay);
}

// A finite time is wrapped into the range from 0 up to but not including 900: 9100 loses ten days
// and gives 100, -100 gains one and gives 800, and 900 itself becomes 0. NaN and the infinities
// cannot be wrapped and fall back to noon, 450.
TEST_F(GameTimeTest, StoredClockIsMadeUsable) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float stored, expected;
  } cases[] = {
      {std::numeric_limits<float>::quiet_NaN(), 450}, {inf, 450}, {-inf, 450}, {0, 0},    {899.5f, 899.5f},
      {900, 0},  {1000, 100}, {9100, 100}, {-100, 800}, {-900, 0}, {-1e9f, std::fmod(std::fmod(-1e9f, 900.0f) + 900.0f, 900.0f)},
  };
  for (const Case& c : cases) {
    float t = GameTime::SanitizeStoredTime(c.stored, 900);
    EXPECT_NEAR(t, c.expected, 1e-2) << "stored " << c.stored;
    EXPECT_GE(t, 0.0f);
    EXPECT_LT(t, 900.0f);
  }
  MakeClock(-100.0f);
  sw.Frames(0);
  Frame();
  EXPECT_EQ(clock->oclockstring, "21:20") << "800 s of a 900 s day";
}

TEST_F(GameTimeTest, DayFactorRampsAfterSunriseAndSunset) {
  MakeClock();
  Frame();
  // About 64.3 s. The factor climbs from 0 at 252 to 1 at about 316.3, and falls from 1 at 675 to
  // 0 at about 739.3.
  const float ramp = 900.0f / 14;
  struct Case {
    float t, test;
  } cases[] = {
      {0, 0}, {200, 0}, {252, 0}, {252 + ramp / 2, 0.5f}, {252 + ramp, 1}, {400, 1}, {674, 1},
      {675 + ramp / 2, 0.5f}, {675 + ramp, 0}, {899, 0},
  };
  // A running clock would add 0.02 s before the factor is read, moving it by about 0.0003 on a
  // ramp, more than the 1e-4 allowed below.
  eng::Time::timeScale = 0;  // each case is read as set
  for (const Case& c : cases) {
    clock->_timeOfDay = c.t;
    Frame();
    EXPECT_NEAR(clock->test, c.test, 1e-4) << "at " << c.t;
  }
  clock->_timeOfDay = 252;
  Frame();
  EXPECT_EQ(clock->test, 0.0f) << "exactly 0 at sunrise";
  // Just beyond the ramp, where a factor that was not clamped would read about 1.00016.
  clock->_timeOfDay = 252 + ramp + 0.01f;
  Frame();
  EXPECT_EQ(clock->test, 1.0f) << "exactly 1 after the ramp";
}

TEST_F(GameTimeTest, LightsSwitchOncePerCrossing) {
  auto mat = std::make_shared<eng::Material>();
  TrafficComponent* traffic = eng::GameObject::Create("Traffic")->AddComponent<TrafficComponent>();
  // Five seconds before the lights are due on at 560, so the first frame must settle on off.
  MakeClock(555.0f);
  clock->emissiveMaterials = {mat};
  Frame();
  EXPECT_TRUE(clock->lightsOff) << "the first frame always switches once";
  EXPECT_FALSE(clock->lightsOn);
  EXPECT_FALSE(mat->IsKeywordEnabled("_EMISSION"));
  int ons = 0, offs = 0;
  // Read after the first frame, so that the initial switch is not counted in the loop.
  bool wasOn = clock->lightsOn;
  // From 555 the run ends at 1175, which is 275 on the next day: it passes each edge once.
  for (int i = 0; i < 31000; ++i) {  // 620 s of 0.02 s steps: past 560, the wrap, and 220
    Frame();
    if (clock->lightsOn != wasOn) {
      (clock->lightsOn ? ons : offs)++;
      const float edge = clock->lightsOn ? 560.0f : 220.0f;
      EXPECT_GE(clock->_timeOfDay, edge) << "not before the edge";
      // Allows a little over two steps of 0.02 s, which covers the crossing step and the rounding
      // that builds up over thousands of additions.
      EXPECT_LT(clock->_timeOfDay - edge, 0.05f) << "on the first frame past it";
    }
    wasOn = clock->lightsOn;
  }
  EXPECT_EQ(ons, 1);
  EXPECT_EQ(offs, 1);
  EXPECT_FALSE(clock->lightsOn);
  EXPECT_FALSE(traffic->system().lightsOn());
  // 560 / 37.5 is 14.933 hours, and 0.933 of an hour is 56 minutes.
  EXPECT_EQ(GameTime::ClockText(560, 900), "14:56");
  EXPECT_EQ(GameTime::ClockText(220, 900), "05:52");
  // A jump over the edge must switch the lights as well, not only a gradual crossing.
  clock->_timeOfDay = 600;
  Frame();
  EXPECT_TRUE(mat->IsKeywordEnabled("_EMISSION"));
  EXPECT_TRUE(traffic->system().lightsOn());
  EXPECT_TRUE(clock->CheckIfNeedLights());
}

TEST_F(GameTimeTest, BlendedOutputsFollowTheDayFactor) {
  auto sky = std::make_shared<eng::Material>();
  auto water = std::make_shared<eng::Material>();
  eng::RenderSettings::skybox = sky;
  eng::GameObject* sunGo = eng::GameObject::Create("Sun");
  eng::Light* sun = sunGo->AddComponent<eng::Light>();
  eng::ParticleSystem* dust = eng::GameObject::Create("Dust")->AddComponent<eng::ParticleSystem>();
  eng::AudioSource* crickets = eng::GameObject::Create("Crickets")->AddComponent<eng::AudioSource>();
  SoundController* sound = eng::GameObject::Create("Sound")->AddComponent<SoundController>();
  // The clock is not handed this controller or the skybox below; it has to reach them by itself
  // for the last two checks in the loop to hold.
  sound->nightCrickets = {crickets};
  eng::GameObject* volGo = eng::GameObject::Create("PostProcessing");
  eng::Volume* volume = volGo->AddComponent<eng::Volume>();
  // One default entry, so that the clock has a threshold to write and the loop can read bloom[0].
  volume->profile.bloom.push_back({});
  MakeClock();
  clock->sunLight = sun;
  clock->sunLightColorDay = Color(1, 1, 0.8f, 1);
  clock->sunLightColorNight = Color(0.2f, 0.2f, 0.6f, 1);
  clock->yellowDustColorDay = Color(1, 0.9f, 0.2f, 1);
  clock->yellowDustColorNight = Color(0.2f, 0.1f, 0, 0.5f);
  clock->yellowDustColorPS = {dust};
  clock->waterMaterial = water;
  clock->waterDayColor = Color(0, 0.5f, 1, 0.3f);
  clock->waterNightColor = Color(0, 0.1f, 0.2f, 0.3f);
  clock->postProcessingVolume = volume;
  clock->bloomThresholdDay = 1.2f;
  clock->bloomThresholdNight = 0.6f;
  Frame();
  eng::Time::timeScale = 0;
  const float ramp = 900.0f / 14;
  for (float f : {0.0f, 0.5f, 1.0f}) {
    // Places the clock on the sunrise ramp so that the factor equals f: 252, about 284.1 and about
    // 316.3 s.
    clock->_timeOfDay = 252 + ramp * f;
    Frame();
    ASSERT_NEAR(clock->test, f, 1e-4);
    // The first argument is the night value and the second the day value.
    auto lerp = [f](float a, float b) { return a + (b - a) * f; };
    EXPECT_NEAR(eng::RenderSettings::fogColor.g, lerp(63 / 255.0f, 242 / 255.0f), 1e-4);
    EXPECT_EQ(eng::RenderSettings::fogColor.a, 1.0f);
    const Color amb = eng::RenderSettings::ambientSkyColor;
    EXPECT_NEAR(amb.r, lerp(55 / 255.0f, 1), 1e-4);
    EXPECT_EQ(amb.a, 1.0f);
    // The equator and ground colours are fractions of the blended sky colour, not blends of their
    // own.
    EXPECT_NEAR(eng::RenderSettings::ambientEquatorColor.r, amb.r * 0.75f, 1e-5);
    EXPECT_NEAR(eng::RenderSettings::ambientGroundColor.b, amb.b * 0.3f, 1e-5);
    EXPECT_NEAR(eng::RenderSettings::ambientGroundColor.a, 0.3f, 1e-5) << "all four channels scale";
    EXPECT_NEAR(sun->intensity, lerp(0.05f, 0.75f), 1e-5);
    EXPECT_NEAR(sun->color.b, lerp(0.6f, 0.8f), 1e-5);
    EXPECT_NEAR(volume->profile.bloom[0].threshold, lerp(0.6f, 1.2f), 1e-5);
    EXPECT_NEAR(dust->main.startColor.a, lerp(0.5f, 1), 1e-5) << "dust blends alpha too";
    EXPECT_NEAR(water->GetFloat("metallic"), lerp(0, 0.469f), 1e-5);
    EXPECT_NEAR(water->GetFloat("smoothness"), lerp(0.623f, 0.6f), 1e-5);
    EXPECT_NEAR(water->GetFloat("foam_emission"), lerp(0.527f, 0.9f), 1e-5);
    EXPECT_NEAR(water->GetColor("water_color").g, lerp(0.1f, 0.5f), 1e-5);
    // Both water colours were given an alpha of 0.3, yet the result must be opaque; only the dust
    // keeps its blended alpha.
    EXPECT_EQ(water->GetColor("water_color").a, 1.0f);
    // Runs against the factor: 0.12 at night, 0.06 halfway and silent by day.
    EXPECT_NEAR(crickets->volume, 0.12f * (1 - f), 1e-5);
    EXPECT_NEAR(sky->GetFloat("_Blend"), f, 1e-4);
  }
  // Without a bloom override the threshold is left alone and nothing fails.
  volume->profile.bloom.clear();
  clock->_timeOfDay = 400;
  Frame();
  EXPECT_EQ(clock->test, 1.0f);
}

TEST_F(GameTimeTest, ClockTextIsAlwaysTwoDigitsAndNeverMidnightOfTheNextDay) {
  struct Case {
    float hours;
    // Minutes are cut, not rounded, so 23:59.5 stays 23:59, and a full 24 hours is held at 23:59.
    // The added 1e-4 hours keeps a whole minute from slipping to the one before when the hours are
    // turned into seconds and back.
    const char* text;
  } cases[] = {{0, "00:00"}, {6 + 5 / 60.0f + 1e-4f, "06:05"}, {9 + 7 / 60.0f + 1e-4f, "09:07"},
               {14.5f, "14:30"}, {23 + 59.5f / 60, "23:59"}, {24, "23:59"}};
  for (const Case& c : cases) EXPECT_EQ(GameTime::ClockText(c.hours / 24 * 900, 900), c.text) << c.hours;
  // Only 0.01 s before the end of the day, so the first steps carry the clock over the wrap.
  MakeClock(899.99f);
  for (int i = 0; i < 3; ++i) {
    Frame();
    EXPECT_NE(clock->oclockstring, "24:00");
  }
  EXPECT_LT(clock->_timeOfDay, 1.0f) << "the day wrapped";
  clock->_timeOfDay = 900 - 1 / 60.0f;
  Frame();
  EXPECT_NE(clock->oclockstring, "24:00") << "landing exactly on the day length wraps";
  EXPECT_LT(clock->_timeOfDay, 900.0f);
}

TEST_F(GameTimeTest, TimeScaleZeroFreezesTheClockBlendsAndLights) {
  MakeClock(550.0f);
  Frame();
  eng::Time::timeScale = 0;
  const float t = clock->_timeOfDay;
  const bool on = clock->lightsOn;
  // 1800 frames would be 36 s of running time, enough to take the clock from 550 past the switch
  // at 560 if it were not frozen.
  for (int i = 0; i < 60 * 30; ++i) Frame();
  EXPECT_EQ(clock->_timeOfDay, t);
  EXPECT_EQ(clock->lightsOn, on);
  EXPECT_EQ(clock->test, 1.0f);
  eng::Time::timeScale = 1;
  // 600 frames add 12 s, which brings the clock to about 562.
  for (int i = 0; i < 600; ++i) Frame();
  EXPECT_TRUE(clock->lightsOn) << "after 560 s";
}

}  // namespace
}  // namespace offroad
