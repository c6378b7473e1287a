// The car's extras: plates lettered with the player's name, the patrol car's
// light bar, the dashboard readout and the engine-sound equaliser.
#include <gtest/gtest.h>

#include <memory>

#include "platform/audio/audio.h"
#include "platform/core/gameobject.h"
#include "platform/core/resources.h"
#include "platform/physics/collider.h"
#include "platform/physics/install.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/testing/scoped_world.h"
#include "platform/ui/graphic.h"
#include "player_car/audiomixerchange.h"
#include "player_car/exhaust_water_check.h"
#include "player_car/plate_number_controller.h"
#include "player_car/police_lights.h"
#include "player_car/speed_display.h"
#include "shell/core/keys.h"

namespace offroad {
namespace {
using eng::Color;
using eng::GameObject;

// The limit counts characters. In UTF-8 the seven letters of "Ölmütze" take nine bytes, as Ö and ü
// need two each; a cut at seven bytes would show "Ölmüt".
TEST(CarExtras, PlatesShowTheFirstSevenLettersOfThePlayersName) {
  struct Case {
    const char* stored;
    const char* shown;
  } cases[] = {{"Mountainfox", "Mountai"}, {"", ""}, {"Ann", "Ann"}, {"Rallye7", "Rallye7"},
               {"Ölmützenträger", "Ölmütze"}};  // letters, not bytes
  for (const Case& c : cases) {
    eng::testing::ScopedWorld sw;
    keys::CharacterName.Set(c.stored);
    GameObject* car = GameObject::Create("Car");
    GameObject* front = GameObject::Create("PlateFront", car->transform());
    GameObject* rear = GameObject::Create("PlateRear", car->transform());
    auto* controller = car->AddComponent<PlateNumberController>();
    controller->plateNumbers = {front->AddComponent<eng::Text>(), rear->AddComponent<eng::Text>()};
    // Old text on the plate makes the empty name a real case: it has to clear the plate, not leave
    // it alone.
    front->GetComponent<eng::Text>()->text = "OLD";
    sw.Frames(1);
    EXPECT_EQ(front->GetComponent<eng::Text>()->text, c.shown) << c.stored;
    EXPECT_EQ(rear->GetComponent<eng::Text>()->text, c.shown) << c.stored;
  }
}

TEST(CarExtras, PlatesFollowANewName) {
  eng::testing::ScopedWorld sw;
  keys::CharacterName.Set("Dusty");
  GameObject* car = GameObject::Create("Car");
  auto* controller = car->AddComponent<PlateNumberController>();
  controller->plateNumbers = {car->AddComponent<eng::Text>()};
  sw.Frames(1);
  keys::CharacterName.Set("Mountainfox");
  // No frame runs after the new name is stored, so the change on the plate comes from this call,
  // which reads the name again.
  controller->SetupPlates();
  EXPECT_EQ(car->GetComponent<eng::Text>()->text, "Mountai");
}

struct LightBar {
  eng::testing::ScopedWorld sw;
  PoliceLights* bar;
  std::shared_ptr<eng::Material> red, blue;
  LightBar() {
    GameObject* go = GameObject::Create("PoliceLightBar");
    auto lamp = [&](const char* name) {
      auto* r = GameObject::Create(name, go->transform())->AddComponent<eng::MeshRenderer>();
      // One material per lamp, so lighting red cannot light blue as well.
      r->sharedMaterials = {std::make_shared<eng::Material>()};
      // Lamps start out glowing, so finding them dark later proves the bar switched them off.
      r->sharedMaterials[0]->SetColor("_EmissionColor", Color(1, 1, 1, 1));
      return r;
    };
    auto* r = lamp("RedLight");
    auto* b = lamp("BlueLight");
    // Kept inactive while the component is added, so the bar does not wake up before both its
    // lamps are assigned.
    go->SetActive(false);
    bar = go->AddComponent<PoliceLights>();
    bar->redLight = r;
    bar->blueLight = b;
    go->SetActive(true);
    red = r->material();
    blue = b->material();
  }
  // Red and blue lamp lit, frame by frame (50 a second) from now for `seconds`.
  std::string Trace(double seconds) {
    std::string out;
    // Adding 0.5 rounds to the nearest frame, since a product such as 0.54 x 50 may land just
    // below 27 and would otherwise lose a frame.
    for (int i = 0; i < int(seconds * 50 + 0.5); ++i) {
      sw.Frames(1);
      const char c = Lit(red) ? (Lit(blue) ? 'X' : 'R') : (Lit(blue) ? 'B' : '.');
      // A letter is added only when the state changes, so ten dark frames give "." and the trace
      // shows the order of flashes, not their length.
      if (out.empty() || out.back() != c) out += c;
    }
    return out;
  }
  // Adding red and blue lets one test serve both lamps; green and alpha are ignored.
  static bool Lit(const std::shared_ptr<eng::Material>& m) { return m->GetColor("_EmissionColor").r + m->GetColor("_EmissionColor").b > 0; }
};

TEST(CarExtras, LightBarFlashesRedTwiceThenBlueTwiceEveryHalfSecond) {
  LightBar f;
  EXPECT_FALSE(LightBar::Lit(f.red));  // dark once enabled
  EXPECT_FALSE(LightBar::Lit(f.blue));
  // Ten dark frames show that enabling the object does not start the flashing; EnableLights does.
  EXPECT_EQ(f.Trace(0.2), ".");
  f.bar->EnableLights();
  // Half a second a cycle (to the frame), the next one straight after.
  EXPECT_EQ(f.Trace(0.5), "R.RB.B");
  // Each trace starts a new string, so the leading B is the second blue flash still lit from the
  // trace before. The 27 frames then reach the next cycle's second blue.
  EXPECT_EQ(f.Trace(0.54), "B.R.RB.B");
  EXPECT_EQ(f.blue->GetColor("_EmissionColor"), PoliceLights::kBlue);
  EXPECT_TRUE(f.bar->running);
}

TEST(CarExtras, LightBarSwitchedOffFinishesItsCycleAndGoesDark) {
  LightBar f;
  f.bar->EnableLights();
  f.Trace(0.12);  // in the first red gap
  // Switching off does not cut the cycle short: the second red and both blues still play, and only
  // then do the lamps go dark and running turns false.
  f.bar->DisableLights();
  EXPECT_EQ(f.Trace(0.5), ".RB.B.");
  EXPECT_FALSE(f.bar->running);
  EXPECT_EQ(f.red->GetColor("_EmissionColor"), PoliceLights::kDark);
  EXPECT_EQ(f.blue->GetColor("_EmissionColor"), PoliceLights::kDark);
  // Back on while a cycle finishes: one cycle at a time, never both lamps.
  f.bar->EnableLights();
  f.Trace(0.2);
  f.bar->DisableLights();
  // A single frame, so the lights come back on while the old cycle is still playing. A second
  // cycle started beside it could light both lamps at once, which the trace marks as X.
  f.Trace(0.01);
  f.bar->EnableLights();
  const std::string t = f.Trace(1.0);
  EXPECT_EQ(t.find('X'), std::string::npos) << t;
}

TEST(CarExtras, DashboardReadsHalfAgainTheSpeed) {
  // The speed is multiplied by 1.5 and the fraction dropped: 33.3 gives 49.95 and reads 49, and
  // 0.5 gives 0.75 and reads 0.
  EXPECT_EQ(SpeedDisplay::Readout(0), "0 km/h");
  EXPECT_EQ(SpeedDisplay::Readout(40), "60 km/h");
  EXPECT_EQ(SpeedDisplay::Readout(33.3f), "49 km/h");  // the whole part
  EXPECT_EQ(SpeedDisplay::Readout(0.5f), "0 km/h");
}

// The game's own engine-sound mixer, from the assets.
std::shared_ptr<eng::AudioMixer> GameMixer() {
  // The root has to be set before the load, because the mixer is found by its path under the
  // assets.
  eng::Assets::SetRoot(OFFROAD_SOURCE_DIR "/assets");
  return eng::Resources::Load<eng::AudioMixer>("Mixers/CarEngineIdle2");
}

float Param(eng::AudioMixer& m, const char* name) {
  // Starts at a value no case expects, so a parameter that is not written cannot pass by chance.
  float v = -99;
  m.GetFloat(name, v);
  return v;
}

TEST(CarExtras, EqualiserColoursTheEngineByRevsAndThrottle) {
  // The rows fit a share rising from 0 at 2000 rpm to 1 at the limit, and a load of 2 x throttle -
  // 1. At 4000 rpm and 0.75 both are 0.5, so low is 1 + 0.2 x 0.25 = 1.05 and volume 0.1 x 0.25 =
  // 0.025. Distortion is 0.1 x share + 0.05 x throttle = 0.0875.
  struct Case {
    float rpm, throttle, low, mid, high, volume, distortion;
  } cases[] = {
      {2000, 1, 1, 1, 1, 0, 0.05f},       // no share above the quiet band
      {1200, 0, 1, 1, 1, 0, 0},
      {6000, 1, 1.2f, 0.8f, 0.8f, 0.1f, 0.15f},  // loaded at the limit
      {6000, 0, 0.8f, 1.2f, 1.2f, -0.1f, 0.1f},  // coasting at the limit
      {4000, 0.75f, 1.05f, 0.95f, 0.95f, 0.025f, 0.0875f},
  };
  for (const Case& c : cases) {
    eng::testing::ScopedWorld sw;
    auto mixer = GameMixer();
    ASSERT_TRUE(mixer);
    auto* eq = GameObject::Create("Car")->AddComponent<audiomixerchange>();
    eq->mixer = mixer->FindGroup("Master");
    ASSERT_TRUE(eq->mixer);
    eq->lastRpm = c.rpm;  // steady revs: no rise to brighten the top
    eq->Step(c.rpm, 6000, c.throttle, 1.0f / 60);
    SCOPED_TRACE(testing::Message() << c.rpm << " rpm, throttle " << c.throttle);
    EXPECT_NEAR(Param(*mixer, "Low"), c.low, 1e-5f);
    EXPECT_NEAR(Param(*mixer, "Mid"), c.mid, 1e-5f);
    EXPECT_NEAR(Param(*mixer, "High"), c.high, 1e-5f);
    EXPECT_NEAR(Param(*mixer, "Volume"), c.volume, 1e-5f);
    EXPECT_NEAR(Param(*mixer, "Distortion"), c.distortion, 1e-5f);
  }
}

TEST(CarExtras, EqualiserBrightensRisingRevsAndReachesTheEngineGroup) {
  eng::testing::ScopedWorld sw;
  auto mixer = GameMixer();
  auto* eq = GameObject::Create("Car")->AddComponent<audiomixerchange>();
  eq->mixer = mixer->FindGroup("Master");
  // Half throttle and revs below 2000 keep the load colouring flat, so the change in High comes
  // from the rise alone.
  eq->Step(1000, 6000, 0.5f, 0.5f);
  eq->Step(1800, 6000, 0.5f, 0.5f);  // the rise eased in: 500, then halfway to 800
  EXPECT_FLOAT_EQ(eq->accelerationValue, 650);
  EXPECT_NEAR(Param(*mixer, "High"), 1.2f, 1e-5f);  // the boost is capped
  // Falling revs drop the rise to 0 at once, with no easing, and High returns to 1.
  eq->Step(1700, 6000, 0.5f, 0.5f);
  EXPECT_FLOAT_EQ(eq->accelerationValue, 0);
  EXPECT_NEAR(Param(*mixer, "High"), 1, 1e-5f);
  eq->Step(6000, 6000, 1, 0.0f);
  // What the engine's loops hear, through the group they play into.
  const eng::GroupMix mix = mixer->MixOf(*eq->mixer);
  EXPECT_NEAR(mix.low, 1.2f, 1e-5f);
  EXPECT_NEAR(mix.mid, 0.8f, 1e-5f);
  EXPECT_NEAR(mix.distortion, 0.15f, 1e-5f);
  // Low, mid and distortion match the full-load row of the table above; the gain is one plus that
  // row's volume of 0.1.
  EXPECT_NEAR(mix.gain, 1.1f, 1e-5f);
}

TEST(CarExtras, EqualiserOfAnEngineThatNeverLeavesTheQuietBandStaysFlat) {
  eng::testing::ScopedWorld sw;
  auto mixer = GameMixer();
  auto* eq = GameObject::Create("Car")->AddComponent<audiomixerchange>();
  eq->mixer = mixer->FindGroup("Master");
  // Set off zero first, so reading 0 afterwards proves that Step wrote it.
  mixer->SetFloat("Volume", 0.5f);
  // A limit of 1800 lies below the 2000 rpm where colouring starts. Plain division would give -200
  // / -200 = 1, full colour, so the share has to be held at 0.
  eq->Step(1800, 1800, 1, 1.0f / 60);
  EXPECT_FLOAT_EQ(eq->maxValue, 0);
  EXPECT_FLOAT_EQ(Param(*mixer, "Volume"), 0);
  EXPECT_FLOAT_EQ(Param(*mixer, "Low"), 1);
}

TEST(CarExtras, ExhaustKnowsWhenItIsUnderWater) {
  eng::testing::ScopedWorld sw(eng::InstallPhysics);
  auto* check = GameObject::Create("Exhaust0")->AddComponent<ExhaustWaterCheck>();
  GameObject* lake = GameObject::Create("Lake");
  // The tag is what marks a collider as water; lake and rock are otherwise built alike.
  lake->tag = "Water";
  GameObject* rock = GameObject::Create("Rock");
  auto* water = lake->AddComponent<eng::BoxCollider>();
  auto* stone = rock->AddComponent<eng::BoxCollider>();
  // The trigger handlers are called directly, so no physics step or real overlap is needed.
  check->OnTriggerEnter(stone);
  EXPECT_FALSE(check->ifWater);
  check->OnTriggerEnter(water);
  EXPECT_TRUE(check->ifWater);
  // Leaving the rock while still in the lake must not clear the flag, so exits check the tag just
  // as entries do.
  check->OnTriggerExit(stone);
  EXPECT_TRUE(check->ifWater);
  check->OnTriggerExit(water);
  EXPECT_FALSE(check->ifWater);
}

}  // namespace
}  // namespace offroad
