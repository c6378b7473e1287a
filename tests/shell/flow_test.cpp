// The game scene's flow on small in-code scenes: padlocks, rewarded buttons,
// the shop entrance, pause, the start screen and the vibration draw.
#include <gtest/gtest.h>

#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/math/random.h"
#include "platform/services/ads.h"
#include "platform/services/terms_dialog.h"
#include "platform/services/analytics.h"
#include "platform/services/haptics.h"
#include "platform/store/player_prefs.h"
#include "platform/testing/scoped_world.h"
#include "platform/ui/controls.h"
#include "shell_fixture.h"
#include "services/ads_manager.h"
#include "ownership/fuel_controller.h"
#include "missions/missions_controller.h"
#include "ownership/shop_controller.h"
#include "cloud/synchronization_manager.h"
#include "ownership/test_drive_controller.h"
#include "player_car/vehicle_upgrade_and_setup.h"
#include "shell/content_manager.h"
#include "shell/load_scene.h"
#include "shell/main_game_manager.h"
#include "shell/main_menu.h"

namespace offroad {
namespace {
using namespace eng;

using offroad::testing::Make;

// Checks the rules by which the game scene shows, hides and pauses things, on scenes made of a few
// empty objects. Obj, MakeHud and MakeMenu build what the managers point at; a test then stores
// progress keys, calls one manager method and compares which objects are active. Keys, remote
// values and the other controllers must be in place before the manager or menu wakes or is asked,
// since it reads them at that moment. ScopedWorld gives each test, and each row of the tables, its
// own world.
GameObject* Obj(const char* name, bool active = true) {
  GameObject* go = GameObject::Create(name);
  go->SetActive(active);
  return go;
}

struct Hud {
  MainGameManager* mgm = nullptr;
  std::vector<GameObject*> padlocks;
  GameObject* coinsButton = nullptr;
  GameObject* gemsButton = nullptr;

  // In the order of the slots in MakeHud: user, car settings, fuel, coins, gems, tasks, map, shop.
  // The expected rows in the locker table are written in that order.
  std::vector<bool> Padlocks() const {
    std::vector<bool> out;
    for (auto* p : padlocks) out.push_back(p->activeSelf());
    return out;
  }
};

// A manager holding the padlocks and rewarded buttons, the way the scene does.
Hud MakeHud() {
  Hud h;
  for (int i = 0; i < 8; ++i) h.padlocks.push_back(Obj("Padlock", false));
  h.coinsButton = Obj("RewardedCoins", false);
  h.gemsButton = Obj("RewardedGems", false);
  h.mgm = Make<MainGameManager>("MainGameManager", [&](MainGameManager& m) {
    // This order ties three things together: the expected columns of the locker table, the
    // arguments of SwitchLockers and the padlock each field gets. Changing it here alone would
    // make rows compare the wrong buttons.
    Ref<GameObject>* slots[] = {&m.userButtonLocker, &m.carSettingsButtonLocker, &m.fuelLocker, &m.coinsLocker,
                                &m.gemsLocker, &m.tasksButtonLocker, &m.mapButtonLocker, &m.shopButtonLocker};
    for (int i = 0; i < 8; ++i) *slots[i] = h.padlocks[size_t(i)];
    m.rewardedCoinsButton = h.coinsButton;
    m.rewardedGemsButton = h.gemsButton;
  });
  return h;
}

TEST(Flow, CheckLockerTableFirstMatchingRowWins) {
  struct Case {
    const char* row;
    bool testDrive;
    std::vector<int> active;
    std::vector<bool> padlocks;
  };
  const bool T = true, F = false;
  // The rows are listed by priority. With missions {1, 0} active the result is the mission 0 row,
  // so the place in the list does not matter. Missions 1 and 2 differ only in the map padlock, and
  // a list such as {3, 7} matches no row and leaves everything open.
  const Case cases[] = {
      {"test drive wins over mission 0", true, {0}, {T, T, F, T, T, T, F, T}},
      {"mission 0", false, {0}, {T, T, T, F, F, T, T, T}},
      {"mission 0 before 1", false, {1, 0}, {T, T, T, F, F, T, T, T}},
      {"mission 1", false, {1}, {T, T, F, F, F, F, T, T}},
      {"mission 2", false, {2, 5}, {T, T, F, F, F, F, F, T}},
      {"otherwise", false, {3, 7}, {F, F, F, F, F, F, F, F}},
  };
  for (const Case& c : cases) {
    eng::testing::ScopedWorld sw;
    // Start-up of the manager clears saved progress when the tutorial has not been passed, so this
    // is stored before MakeHud.
    PlayerPrefs::SetInt("TutorialPassed", 1);  // no wipe
    Slider* gauge = Obj("FuelGauge")->AddComponent<Slider>();
    gauge->SetValue(1);
    Make<FuelController>("Fuel", [&](FuelController& f) { f.fuelSlider = gauge; });
    Make<TestDriveController>("TestDrive", [&](TestDriveController& t) { t.IsActive = c.testDrive; });
    Make<MissionsController>("Missions", [&](MissionsController& m) { m.activeMissionsIds = c.active; });
    Hud h = MakeHud();
    // All eight start at the reverse of the first expected value, so a CheckLocker that did
    // nothing would fail in every row.
    for (auto* p : h.padlocks) p->SetActive(!c.padlocks[0]);  // start from the opposite
    h.mgm->CheckLocker();
    EXPECT_EQ(h.Padlocks(), c.padlocks) << c.row;
    const bool missionOneRow = std::string(c.row) == "mission 1";
    // The mission 1 row also brings the fuel gauge from 1 down to 0.5; the other rows must leave
    // it full.
    EXPECT_FLOAT_EQ(gauge->value(), missionOneRow ? 0.5f : 1.0f) << c.row;
  }
}

TEST(Flow, RewardedButtonsNeedALoadedAdAdsAllowedAndNoPadlock) {
  struct Case {
    bool loaded, tutorialPassed, tutorialAds, padlock;
    bool shown;
  };
  // The buttons show when an ad is loaded, the tutorial is passed or the remote value allows ads
  // before that, and the padlock is off. Each of the last three rows breaks exactly one of these
  // conditions.
  const Case cases[] = {
      {true, true, false, false, true},    // passed: ads allowed whatever the remote value
      {true, false, true, false, true},    // before the tutorial, by the remote value
      {true, false, false, false, false},  // remote value off before the tutorial
      {false, true, true, false, false},   // nothing loaded
      {true, true, true, true, false},     // padlock shown
  };
  for (const Case& c : cases) {
    eng::testing::ScopedWorld sw(false);
    if (c.tutorialPassed) PlayerPrefs::SetInt("TutorialPassed", 1);
    PlayerPrefs::SetInt("GasStationPassed", 1);
    AdsManager::tutorial_ads_enable = c.tutorialAds;
    // The terms stay open, so the services' start-up leaves the values and the ad alone.
    LocalTermsDialog::Current()->SetAutoAccept(false);
    AdsManager* ads = Make<AdsManager>("Ads");
    if (c.loaded) {
      // Loads the ad directly and hands it to the manager, because start-up is held at the terms
      // and will not load one.
      IAds::Get().LoadRewarded("test", [ads](std::shared_ptr<RewardedAd> ad, std::optional<AdError>) { ads->rewardedAd = ad; });
      sw.Seconds(1, 0.1);
      ASSERT_TRUE(ads->IsRewardedLoaded());
    }
    Hud h = MakeHud();
    // The fourth and fifth arguments are the coins and gems padlocks, the two that cover the
    // rewarded buttons.
    h.mgm->SwitchLockers(false, false, false, c.padlock, c.padlock, false, false, false);
    EXPECT_EQ(h.coinsButton->activeSelf(), c.shown);
    EXPECT_EQ(h.gemsButton->activeSelf(), c.shown);
  }
}

TEST(Flow, ShopEntranceShowsWhileACarOtherThanCarZeroIsUnbought) {
  struct Case {
    std::vector<int> bought;
    bool shown;
  };
  // With three cars the ids run from 0 to 2. {0, 2} leaves car 1 unbought, so the search can't
  // stop at the highest car owned; {1, 2} leaves only car 0, which does not count.
  const Case cases[] = {
      {{0, 1}, true},        // car 2 unbought
      {{1, 2}, false},       // only car 0 unbought
      {{0, 1, 2}, false},    // everything bought
      {{0, 2}, true},        // a gap in the middle
  };
  for (const Case& c : cases) {
    eng::testing::ScopedWorld sw;
    PlayerPrefs::SetInt("TutorialPassed", 1);
    for (int i : c.bought) PlayerPrefs::SetInt("PurchasedCar" + std::to_string(i), 1);
    // The catalogue's size decides which ids are looked at; the entries themselves can stay empty.
    Make<ContentManager>("Catalogue", [](ContentManager& m) { m.cars.resize(3); });
    GameObject* entry = Obj("ShopEntryPoint", false);
    Make<ShopController>("Shop", [&](ShopController& s) { s.enterShopPoint = entry; });
    Hud h = MakeHud();
    h.mgm->TutorialPassedLaunch();
    EXPECT_EQ(entry->activeSelf(), c.shown);
  }
}

TEST(Flow, StartTimeLeavesTheGamePausedWhileTheBigMapIsOpen) {
  eng::testing::ScopedWorld sw;
  GameObject* engineSound = Obj("EngineSound");
  Make<VehicleUpgradeAndSetup>("Car", [&](VehicleUpgradeAndSetup& v) { v.currentEngineSound = engineSound; });
  Hud h = MakeHud();
  h.mgm->StopTime();
  EXPECT_EQ(Time::timeScale, 0);
  EXPECT_FALSE(engineSound->activeSelf());
  // While this is set, StartTime must change neither the time scale nor the engine sound. Closing
  // the map does not resume by itself: the second StartTime does.
  h.mgm->bigMap = true;
  h.mgm->StartTime();
  EXPECT_EQ(Time::timeScale, 0);
  EXPECT_FALSE(engineSound->activeSelf());
  h.mgm->bigMap = false;
  h.mgm->StartTime();
  EXPECT_EQ(Time::timeScale, 1);
  EXPECT_TRUE(engineSound->activeSelf());
}

struct Menu {
  MainMenu* menu = nullptr;
  GameObject *play, *update, *market, *language, *loading, *rate;
};

// A start screen, created hidden as in the scene; showing it enables it.
Menu MakeMenu(MainGameManager* mgm) {
  Menu m;
  m.play = Obj("Play");
  m.update = Obj("Update", false);
  m.market = Obj("Market", false);
  m.language = Obj("Language", false);
  m.loading = Obj("Loading", false);
  m.rate = Obj("Rate", false);
  // The rate button belongs to the game manager and not to the menu, so a menu made without a
  // manager leaves it hidden.
  if (mgm) mgm->rateProButton = m.rate;
  GameObject* go = GameObject::Create("StartScreen");
  // Kept inactive while its fields are filled, so that its first enable, done by the test, finds
  // every panel in place.
  go->SetActive(false);
  m.menu = go->AddComponent<MainMenu>();
  m.menu->playButton = m.play;
  m.menu->needUpdateMessage = m.update;
  m.menu->playMarketButton = m.market;
  m.menu->selectLanguagePanel = m.language;
  m.menu->loadingTextGO = m.loading;
  return m;
}

TEST(Flow, StartScreenWaitsForTheFirstSyncThenOffersThePanelThatFits) {
  eng::testing::ScopedWorld sw;
  PlayerPrefs::SetInt("TutorialPassed", 1);
  PlayerPrefs::SetInt("InitialCoins", 1);
  SynchronizationManager* sync = Make<SynchronizationManager>("Sync");
  Hud h = MakeHud();
  Menu m = MakeMenu(h.mgm);
  m.menu->gameObject()->SetActive(true);
  EXPECT_TRUE(m.loading->activeSelf()) << "waiting for the sync";
  EXPECT_FALSE(m.play->activeSelf());
  // After one frame the sign-in has not been answered yet, so the loading text must still stand in
  // for the Play button.
  sw.Frames(1);
  EXPECT_FALSE(sync->InitialCloudSyncFinished()) << "the games service answers on later frames";
  EXPECT_TRUE(m.loading->activeSelf());
  sw.Frames(4);  // sign-in, open, read
  EXPECT_TRUE(sync->InitialCloudSyncFinished());
  EXPECT_FALSE(m.loading->activeSelf());
  EXPECT_TRUE(m.play->activeSelf());
  EXPECT_TRUE(m.rate->activeSelf());
  // The menu removes its listener once the sync has finished, so a later signal can't open a panel
  // again.
  EXPECT_EQ(sync->OnInitialCloudSyncFinished.listenerCount(), 0u);
}

TEST(Flow, StartScreenDisabledWhileWaitingStopsListening) {
  eng::testing::ScopedWorld sw;
  SynchronizationManager* sync = Make<SynchronizationManager>("Sync");
  Menu m = MakeMenu(nullptr);
  m.menu->gameObject()->SetActive(true);
  EXPECT_EQ(sync->OnInitialCloudSyncFinished.listenerCount(), 1u);
  m.menu->gameObject()->SetActive(false);
  EXPECT_EQ(sync->OnInitialCloudSyncFinished.listenerCount(), 0u);
  // Finishes the sync by hand after the screen was hidden; the language panel must not open behind
  // the player's back.
  sync->CompleteInitialCloudSync();
  EXPECT_FALSE(m.language->activeSelf());
}

TEST(Flow, UpdateMessageReplacesPlayAndHidesTheRateButton) {
  eng::testing::ScopedWorld sw;
  PlayerPrefs::SetInt("TutorialPassed", 1);
  PlayerPrefs::SetInt("InitialCoins", 1);
  // Set before the screen is shown, since the choice between Play and the update message is made
  // as it is enabled.
  MainMenu::needUpdateGame = true;
  Hud h = MakeHud();
  Menu m = MakeMenu(h.mgm);  // no sync manager: no wait
  m.menu->gameObject()->SetActive(true);
  EXPECT_FALSE(m.play->activeSelf());
  EXPECT_TRUE(m.update->activeSelf());
  EXPECT_TRUE(m.market->activeSelf());
  EXPECT_FALSE(m.rate->activeSelf());
}

TEST(Flow, VibrationDefaultIsDrawnOnceFromTheSeededSource) {
  // Indexed by the stored value, 0 or 1, to show that the draw is not stuck on one result over the
  // 16 seeds.
  bool seen[2] = {false, false};
  for (int seed = 0; seed < 16; ++seed) {
    for (bool haptics : {true, false}) {
      eng::testing::ScopedWorld sw;
      // Seeded before MakeHud, because the draw is made while the manager wakes.
      Random::InitState(seed);
      LocalHaptics::Current()->SetSupported(haptics);
      Hud h = MakeHud();
      const std::string said = LocalAnalytics::Current()->userProperties().at("VibrationByDefault");
      // The default of -1 tells a missing key from a stored 0.
      const int stored = PlayerPrefs::GetInt("VibrationEnabled", -1);
      EXPECT_TRUE(PlayerPrefs::HasKey("VibrationDefaultSet"));
      if (haptics) {
        EXPECT_EQ(stored, said == "true" ? 1 : 0);
        seen[stored] = true;
      } else {
        // Without haptics the stored setting is off whatever was drawn.
        EXPECT_EQ(stored, 0) << "no haptics on the device";
      }
      // Once drawn (and past the first refuel), a second scene does not draw again.
      PlayerPrefs::SetInt("GasStationPassed", 1);
      // A draw stores only 0 or 1, so a 7 that survives proves that the second scene wrote
      // nothing.
      PlayerPrefs::SetInt("VibrationEnabled", 7);
      // Clears the scene but not the stored keys, which is how the second manager knows that the
      // default is already set.
      World::Get().Reset();
      MakeHud();
      EXPECT_EQ(PlayerPrefs::GetInt("VibrationEnabled"), 7);
    }
  }
  EXPECT_TRUE(seen[0] && seen[1]) << "both outcomes occur";
}

TEST(Flow, LoadingScreenPrefersRacing) {
  eng::testing::ScopedWorld sw;
  std::string err;
  World::Get().LoadSceneNow("Game", &err);  // only the name matters here
  // With both flags set, the racing scene has to win.
  LoadScene* screen = Make<LoadScene>("Loading", [](LoadScene& l) {
    l.loadGame = true;
    l.loadRacing = true;
  });
  screen->LoadSceneNow();
  // The active scene is read after one frame, to give the requested load time to take place.
  sw.Frames(1);
  EXPECT_EQ(SceneManager::GetActiveScene().name, "Racing");
}

}  // namespace
}  // namespace offroad
