// The settings panels, the profile and the developer menu on in-code
// objects, and a relaunch of the game scene that finds every setting kept
// and applied.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/audio/audio.h"
#include "platform/core/gameobject.h"
#include "platform/core/world.h"
#include "platform/localization/localization.h"
#include "platform/log/debug_console.h"
#include "platform/log/log.h"
#include "platform/render/settings.h"
#include "platform/services/haptics.h"
#include "platform/store/player_prefs.h"
#include "platform/testing/make_component.h"
#include "platform/testing/scoped_world.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "shell/core/keys.h"
#include "shell/core/show.h"
#include "shell/game_utils.h"
#include "shell/hidden_menu.h"
#include "shell/player_level_controller.h"
#include "shell/select_language_panel.h"
#include "shell/user_setup_panel.h"
#include "shell/user_window.h"
#include "shell/vibration_settings.h"
#include "platform/render/light.h"
#include "platform/render/renderer.h"
#include "platform/render/volumetric_beam.h"
#include "player_car/spawn_car.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/wheel_controller.h"
#include "shell_fixture.h"

namespace offroad {
namespace {
using namespace eng;
using eng::testing::Make;

// The lookup is by exact spelling and case. "Bulgariaa" is the table's own entry for 11, so
// "Bulgarian", "english" and an empty name all fall back to 0, the id of English.
TEST(Settings, LanguageIdsFollowTheTableExactly) {
  struct Case {
    const char* name;
    int id;
  } cases[] = {{"English", 0}, {"Bulgariaa", 11}, {"Chinese", 17}, {"Bulgarian", 0}, {"english", 0}, {"", 0}};
  for (const Case& c : cases) EXPECT_EQ(SelectLanguagePanel::LanguageId(c.name), c.id) << c.name;
  EXPECT_EQ(SelectLanguagePanel::LanguageName(11), "Bulgariaa");
  // 0 is both the id of English and the fallback, so an unknown id cannot be told from English by
  // its name.
  for (int outside : {-1, 0, 18, 99}) EXPECT_EQ(SelectLanguagePanel::LanguageName(outside), "English") << outside;
}

TEST(Settings, TheVibrationSwitchStoresAndTapsTheMotorOnlyWhenSwitchedOn) {
  eng::testing::ScopedWorld sw;
  auto haptics = std::make_shared<LocalHaptics>();
  IHaptics::Set(haptics);
  // Stored before the component is made, because the switch takes its first position from the
  // store.
  keys::VibrationEnabled.Set(0);
  GameObject* on = GameObject::Create("On");
  GameObject* off = GameObject::Create("Off");
  Toggle* toggle = Make<Toggle>("Switch");
  VibrationSettings* v = Make<VibrationSettings>("Vibration", [&](VibrationSettings& s) {
    s.toggle = toggle;
    s.toggleOn = on;
    s.toggleOff = off;
  });
  // Attached only after the component has opened, so a change made to the switch while opening
  // cannot reach ApplyVibration through this listener. From here on each press runs it.
  toggle->onValueChanged.AddListener([v](bool) { v->ApplyVibration(); });
  // Opened: the store says off; nothing is stored and the motor is quiet.
  EXPECT_FALSE(toggle->isOn());
  EXPECT_FALSE(on->activeSelf());
  EXPECT_TRUE(off->activeSelf());
  EXPECT_EQ(haptics->lightImpacts(), 0);
  toggle->Press();
  EXPECT_EQ(keys::VibrationEnabled.Get(), 1);
  EXPECT_TRUE(on->activeSelf());
  EXPECT_EQ(haptics->lightImpacts(), 1);
  toggle->Press();
  EXPECT_EQ(keys::VibrationEnabled.Get(), 0);
  // The count stays at 1: switching off stores 0 but does not tap the motor.
  EXPECT_EQ(haptics->lightImpacts(), 1);
}

TEST(Profile, TheFirstRunPanelStoresNothingUntilSavedAndNamesAnEmptyNickname) {
  eng::testing::ScopedWorld sw;
  InputField* input = Make<InputField>("Name");
  std::vector<Ref<GameObject>> frames;
  // Three frames go with the three template names below, so the valid avatar ids are 0 to 2.
  for (int i = 0; i < 3; ++i) frames.push_back(GameObject::Create("Frame"));
  UserSetupPanel* panel = Make<UserSetupPanel>("Profile", [&](UserSetupPanel& p) {
    p.characterNameInput = input;
    p.selectedButtonFrame = frames;
    p.characterTemplatesNames = {"a", "b", "c"};
  });
  sw.Frames(1);
  // With nothing stored and nothing typed the panel falls back to this name itself.
  EXPECT_EQ(panel->characterName, "NewCitizen");
  panel->UpdateFinalAvatar(2);
  panel->ModifySkinTone(1);
  panel->UpdateFinalAvatar(7);  // no such avatar: nothing changes
  // 7 is past the three avatars, so the earlier choice of 2 and its lit frame both survive the
  // call.
  EXPECT_EQ(panel->selectedAvatarId, 2);
  EXPECT_TRUE(frames[2]->activeSelf());
  EXPECT_FALSE(frames[0]->activeSelf());
  // The choices live only in the panel's own fields until the save; a player who leaves before
  // that has no profile keys at all.
  EXPECT_FALSE(PlayerPrefs::HasKey("CharacterAvatar"));
  EXPECT_FALSE(PlayerPrefs::HasKey("CharacterName"));
  panel->SaveCharacterSettingsToPP();
  EXPECT_EQ(keys::CharacterName.Get(), "NewCitizen");
  EXPECT_EQ(keys::CharacterAvatar.Get(), 2);
  EXPECT_EQ(keys::SelectedCharacterSkin.Get(), 1);
  // The typed text becomes the character's name through UpdateCharacterName, so that call comes
  // before the second save.
  input->SetText("Rusty");
  panel->UpdateCharacterName();
  panel->SaveCharacterSettingsToPP();
  EXPECT_EQ(keys::CharacterName.Get(), "Rusty");
}

// A profile the cloud restored before the first Play is where the panel
// starts: confirming it keeps the name, the avatar and the skin.
TEST(Profile, TheFirstRunPanelStartsFromARestoredProfile) {
  eng::testing::ScopedWorld sw;
  // The three keys are written before the panel exists, since it reads them when it starts.
  // Neither the avatar nor the skin is 0, so a panel that began from zero would fail the checks
  // after the save.
  keys::CharacterName.Set("DeviceA");
  keys::CharacterAvatar.Set(1);
  keys::SelectedCharacterSkin.Set(1);
  InputField* input = Make<InputField>("Name");
  // No button frames are given here, so the panel also has to start with an empty frame list.
  UserSetupPanel* panel = Make<UserSetupPanel>("Profile", [&](UserSetupPanel& p) {
    p.characterNameInput = input;
    p.characterTemplatesNames = {"a", "b"};
  });
  sw.Frames(1);
  EXPECT_EQ(input->text(), "DeviceA");
  panel->SaveCharacterSettingsToPP();
  EXPECT_EQ(keys::CharacterName.Get(), "DeviceA");
  EXPECT_EQ(keys::CharacterAvatar.Get(), 1);
  EXPECT_EQ(keys::SelectedCharacterSkin.Get(), 1);
}

// With thresholds 100 and 250, levels 0 and 1 read their own entries. Level 2 equals the size of
// the table and level 9 lies far past it, so both show the last entry, 250 experience and 20
// coins, together with the top-level message.
TEST(Profile, TheWindowOfATopLevelPlayerShowsTheLastThresholdAndRewards) {
  struct Case {
    int level, xp;
    const char* shown;
    const char* coins;
    bool top;
  } cases[] = {{0, 40, "40/100", "10", false}, {1, 150, "150/250", "20", false}, {2, 900, "900/250", "20", true},
               {9, 900, "900/250", "20", true}};
  for (const Case& c : cases) {
    eng::testing::ScopedWorld sw;
    keys::PlayerLevel.Set(c.level);
    keys::PlayerXP.Set(c.xp);
    keys::CharacterName.Set("Mira");
    PlayerLevelController* plc = Make<PlayerLevelController>("Levels", [](PlayerLevelController& p) {
      p.xpForLevelUp = {100, 250};
      p.coinsReward = {10, 20};
      p.gemsReward = {1, 2};
    });
    // The window is handed no pointer to the levels, so the shared obj must be in place before the
    // window is shown.
    PlayerLevelController::obj = plc;
    Text* name = Make<Text>("Name");
    Text* xp = Make<Text>("Xp");
    Text* coins = Make<Text>("Coins");
    Slider* bar = Make<Slider>("Bar");
    GameObject* reward = GameObject::Create("Reward");
    GameObject* max = GameObject::Create("Max");
    max->SetActive(false);
    GameObject* go = GameObject::Create("Window");
    // Hidden before the component is added, so that its first activation comes only after all the
    // fields below are wired.
    go->SetActive(false);
    auto* w = go->AddComponent<UserWindow>();
    w->username = name;
    w->xp = xp;
    w->levelUpRewardCoins = coins;
    w->xpSlider = bar;
    w->rewardsObjects = {reward};
    w->maxLevelMessage = max;
    // No frame runs between this and the checks: the window fills its texts and bar during the
    // activation itself.
    go->SetActive(true);
    EXPECT_EQ(name->text, "Mira");
    EXPECT_EQ(xp->text, c.shown) << c.level;
    EXPECT_EQ(coins->text, c.coins) << c.level;
    EXPECT_EQ(max->activeSelf(), c.top) << c.level;
    // The reward and the top-level message exclude each other: exactly one of them is visible at
    // any level.
    EXPECT_EQ(reward->activeSelf(), !c.top) << c.level;
    EXPECT_FLOAT_EQ(bar->maxValue, c.level == 0 ? 100.0f : 250.0f) << c.level;
  }
}

// Plain pointers to objects of the test's world. The struct frees nothing and must not be used
// once that world has ended.
struct DevMenu {
  HiddenMenu* menu = nullptr;
  InputField* field = nullptr;
  GameObject* devButton = nullptr;
};
// Call it inside a ScopedWorld, and store DebugMode first if the test needs it, because the menu
// reads the mode while it is being made. The field and the button start hidden, so finding either
// of them shown later proves that the menu did it.
DevMenu MakeDevMenu() {
  DevMenu d;
  d.field = Make<InputField>("Password");
  d.field->gameObject()->SetActive(false);
  d.devButton = GameObject::Create("DevButton");
  d.devButton->SetActive(false);
  d.menu = Make<HiddenMenu>("Menu", [&](HiddenMenu& m) {
    m.inputField = d.field;
    m.devButtons = {d.devButton};
  });
  return d;
}

TEST(DeveloperMenu, SevenTapsOpenTheFieldAndOnlyThePasswordSwitchesTheDebugModeOn) {
  eng::testing::ScopedWorld sw;
  // The last argument replaces a value already in the environment. The variable belongs to the
  // whole process, so it is removed again at the end of the test.
  setenv(HiddenMenu::kPasswordVariable, "testword", 1);
  DevMenu d = MakeDevMenu();
  // Six taps must change nothing visible. The seventh opens the field and also sets clickCount
  // back to 0.
  for (int i = 0; i < 6; ++i) d.menu->HiddenButtonClick();
  EXPECT_FALSE(d.field->gameObject()->activeSelf());
  d.menu->HiddenButtonClick();
  EXPECT_TRUE(d.field->gameObject()->activeSelf());
  EXPECT_EQ(d.menu->clickCount, 0);
  // One letter short of the password. Three frames pass without a match, and checkField stays on,
  // so the menu keeps comparing.
  d.field->SetText("testwor");
  sw.Frames(3);
  EXPECT_TRUE(d.field->gameObject()->activeSelf());
  EXPECT_TRUE(d.menu->checkField);
  EXPECT_FALSE(HiddenMenu::debugMode);
  d.field->SetText("testword");
  // One frame is enough, with no confirming tap: the menu compares the text as frames run. The
  // match closes the field, ends the checking, stores the mode, shows the buttons and starts the
  // console.
  sw.Frames(1);
  EXPECT_FALSE(d.field->gameObject()->activeSelf());
  EXPECT_FALSE(d.menu->checkField);
  EXPECT_TRUE(HiddenMenu::debugMode);
  EXPECT_EQ(keys::DebugMode.Get(), 1);
  EXPECT_TRUE(d.devButton->activeSelf());
  EXPECT_TRUE(DebugConsole::started());
  {
    // The same line is logged again after the mode is off, so this capture is closed with its
    // block and the second one sees only the later call.
    Log::Capture cap;
    GameUtils::DebugLog("developer line");
    EXPECT_TRUE(cap.Contains("developer line"));
  }
  // Hiding the buttons does more than its name says: it also clears the stored key and the running
  // flag, which silences GameUtils::DebugLog.
  d.menu->HideDevButtons(true);
  EXPECT_FALSE(d.devButton->activeSelf());
  EXPECT_EQ(keys::DebugMode.Get(), 0);
  EXPECT_FALSE(HiddenMenu::debugMode);
  Log::Capture cap;
  GameUtils::DebugLog("developer line");
  EXPECT_FALSE(cap.Contains("developer line"));
  unsetenv(HiddenMenu::kPasswordVariable);
}

TEST(DeveloperMenu, TheStoredModeShowsTheButtonsAtStartAndNoPasswordOpensNothing) {
  {
    eng::testing::ScopedWorld sw;
    keys::DebugMode.Set(1);
    DevMenu d = MakeDevMenu();
    // No frame has run yet, so the stored mode is already taken over when the menu is made.
    EXPECT_TRUE(HiddenMenu::debugMode);
    EXPECT_TRUE(d.devButton->activeSelf());
  }
  {
    // A build without the setting: an empty field must not match an empty password.
    eng::testing::ScopedWorld sw;
    setenv(HiddenMenu::kPasswordVariable, "", 1);
    DevMenu d = MakeDevMenu();
    // The taps open the field whether or not a password is set; it is the comparison that must
    // refuse, so the field stays open and the mode stays off.
    for (int i = 0; i < 7; ++i) d.menu->HiddenButtonClick();
    sw.Frames(2);
    EXPECT_TRUE(d.field->gameObject()->activeSelf());
    EXPECT_FALSE(HiddenMenu::debugMode);
    unsetenv(HiddenMenu::kPasswordVariable);
  }
  // The shipped setting is a resource, not code.
  eng::testing::ScopedWorld sw;
  Assets::SetRoot(std::string(OFFROAD_SOURCE_DIR) + "/assets");
  // The variable was removed above, so the password has to come from the assets under this root.
  // Only its presence is checked, not its value.
  EXPECT_FALSE(HiddenMenu::DeveloperPassword().empty());
}

// Every setting chosen through the settings screen, then the game started
// again on that store: each value is kept and applied to the renderer,
// the sound and the language.
TEST(Settings, ARelaunchKeepsAndAppliesEverySetting) {
  // Declared outside the block because it is the one thing carried from the first run into the
  // second; the first world ends with the block.
  std::string store;
  {
    eng::testing::ScopedWorld sw(false);
    std::ifstream in(std::string(OFFROAD_SOURCE_DIR) + "/assets/scripts/first-drive.json");
    std::stringstream player;
    player << in.rdbuf();
    offroad::testing::RestoreStore(player.str());
    std::string err;
    ASSERT_TRUE(offroad::testing::LoadGameScene(&err)) << err;
    // The first sync is awaited before Play is tapped, for at most 120 frames, because the games
    // service answers on later frames.
    ASSERT_TRUE(offroad::testing::UntilFirstSync(sw));
    ASSERT_TRUE(offroad::testing::Tap("Canvas/StartScreen/PlayButton"));
    sw.Frames(2);
    ASSERT_TRUE(offroad::testing::Tap("Canvas/HUD/TopBar/SettingsButton"));
    sw.Frames(1);
    const std::string s = "Canvas/SettingsPanel/";
    // A press that fires or a toggle that ends up on is accepted, since an option may already be
    // the chosen one. The minimap switch needs the first half: it ends up off, so isOn alone would
    // reject it.
    auto toggle = [&](const std::string& path) {
      auto* t = offroad::testing::At(s + path)->GetComponent<Toggle>();
      ASSERT_TRUE(t) << path;
      EXPECT_TRUE(t->Press() || t->isOn()) << path;
    };
    for (const char* t : {"Shadows/Medium", "Resolution/Low", "FrameRate/Fps120", "PostProcessing/Off", "Bloom/Off",
                          "Fog/Off", "Aniso/Off", "Antialiasing/On", "Controls/Buttons", "Minimap/Switch"})
      toggle(t);
    // Sound and music get different values, so a mix-up of the two keys would show after the
    // relaunch.
    offroad::testing::At(s + "Sound/Slider")->GetComponent<Slider>()->SetValue(0.25f);
    offroad::testing::At(s + "Music/Slider")->GetComponent<Slider>()->SetValue(0.75f);
    ASSERT_TRUE(offroad::testing::Tap(s + "Language/LanguageButton"));
    ASSERT_TRUE(offroad::testing::Tap("Canvas/LanguagePopup/LanguageList/Russian"));
    ASSERT_TRUE(offroad::testing::Tap("Canvas/LanguagePopup/CloseButton"));
    ASSERT_TRUE(offroad::testing::Tap(s + "CloseButton"));
    // Taken after the last tap and before the world ends, so that it holds every choice made
    // above.
    store = offroad::testing::StoreSnapshot();
  }
  eng::testing::ScopedWorld sw(false);
  // The store must be filled before the language and the scene are loaded, since both take their
  // settings from it.
  offroad::testing::RestoreStore(store);
  Localization::LoadStoredLanguage();  // as the game does at its start
  std::string err;
  ASSERT_TRUE(offroad::testing::LoadGameScene(&err)) << err;
  // Nothing is tapped in this run, so every value checked below comes from the store and the
  // start-up alone.
  sw.Frames(2);
  EXPECT_EQ(keys::ShadowsQuality.Get(), 1);
  auto pipe = QualitySettings::renderPipeline();
  ASSERT_TRUE(pipe);
  EXPECT_FLOAT_EQ(pipe->shadowDistance, 90);  // the medium shadows asset
  EXPECT_EQ(pipe->msaaSampleCount, 2);
  EXPECT_FALSE(pipe->supportsHDR);
  EXPECT_FLOAT_EQ(QualitySettings::lodBias, 1.1f);
  EXPECT_EQ(QualitySettings::globalTextureMipmapLimit, 1);
  EXPECT_LT(pipe->renderScale, 1.0f);
  EXPECT_FALSE(RenderSettings::fog);
  EXPECT_EQ(QualitySettings::anisotropicFiltering, AnisotropicFiltering::Disable);
  EXPECT_EQ(Application::targetFrameRate, 120);
  EXPECT_EQ(keys::ControlsType.Get(), 0);
  // The key runs against the switch: 1 goes with a switch that is off, as the check of
  // Minimap/Switch below shows.
  EXPECT_EQ(keys::Minimap.Get(), 1);
  // The volumes have passed through a slider and a JSON text, so they are compared with a small
  // tolerance.
  EXPECT_NEAR(keys::GeneralVolume.Get(), 0.25f, 1e-4);
  EXPECT_NEAR(keys::MusicVolume.Get(), 0.75f, 1e-4);
  EXPECT_EQ(Localization::CurrentLanguage(), "Russian");
  // The settings screen opens on what was chosen.
  Show(offroad::testing::At("Canvas/SettingsPanel"), true);
  sw.Frames(1);
  EXPECT_TRUE(offroad::testing::At("Canvas/SettingsPanel/Shadows/Medium")->GetComponent<Toggle>()->isOn());
  EXPECT_TRUE(offroad::testing::At("Canvas/SettingsPanel/Shadows/Medium/Selected")->activeSelf());
  EXPECT_FALSE(offroad::testing::At("Canvas/SettingsPanel/Minimap/Switch")->GetComponent<Toggle>()->isOn());
  EXPECT_NEAR(offroad::testing::At("Canvas/SettingsPanel/Music/Slider")->GetComponent<Slider>()->value(), 0.75f, 1e-4);
}

// The shadow control reaches the player's car at once: without shadows its
// wheels cast one ray and its headlights show lamp meshes, not beams.
TEST(Settings, ShadowsOffGivesThePlayersCarSingleRayWheelsAndLampMeshes) {
  eng::testing::ScopedWorld sw(false);
  std::ifstream in(std::string(OFFROAD_SOURCE_DIR) + "/assets/scripts/first-drive.json");
  std::stringstream player;
  player << in.rdbuf();
  offroad::testing::RestoreStore(player.str());
  std::string err;
  ASSERT_TRUE(offroad::testing::LoadGameScene(&err)) << err;
  ASSERT_TRUE(offroad::testing::UntilFirstSync(sw));
  ASSERT_TRUE(offroad::testing::Tap("Canvas/StartScreen/PlayButton"));
  sw.Frames(3);
  // The spawner may not exist, so the pointer is guarded and a missing car ends in a failed
  // assertion instead of a crash.
  VehicleController* car = SpawnCar::obj ? SpawnCar::obj->vc.get() : nullptr;
  ASSERT_TRUE(car);
  // The argument tells whether shadows are off. A light object may carry a lamp mesh, a beam or
  // both, and only what is there is checked; the list itself must not be empty, or the loop would
  // pass without testing anything.
  auto expectCar = [&](bool off) {
    for (Wheel* w : car->Wheels()) EXPECT_EQ(w->wheelController->singleRay, off);
    const auto& lights = car->effects.lights.headLights.lightSources;
    ASSERT_FALSE(lights.empty());
    for (const auto& l : lights) {
      GameObject* go = l->gameObject();
      if (auto* lamp = go->GetComponent<MeshRenderer>()) EXPECT_EQ(lamp->enabled(), off);
      if (auto* beam = go->GetComponent<VolumetricLightBeam>()) EXPECT_EQ(beam->enabled(), !off);
    }
  };
  ASSERT_TRUE(offroad::testing::Tap("Canvas/HUD/TopBar/SettingsButton"));
  // Unlike the relaunch test, this insists that the press fires, so a setting that was already
  // chosen cannot pass for a change.
  auto press = [](const char* path) {
    auto* t = offroad::testing::At(std::string("Canvas/SettingsPanel/") + path)->GetComponent<Toggle>();
    ASSERT_TRUE(t && t->Press()) << path;
  };
  press("Shadows/Off");
  // Checked without running a frame, so the press itself must reach the car. Going back to High
  // then proves that the change is undone as well.
  expectCar(true);
  press("Shadows/High");
  expectCar(false);
}

}  // namespace
}  // namespace offroad
