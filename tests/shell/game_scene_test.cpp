// The real game scene: first launch, relaunch before the first refuel, and a
// resumed player, driven by taps as the headless runner makes them.
#include <gtest/gtest.h>

#include "platform/audio/audio.h"
#include "platform/core/time.h"
#include "platform/log/log.h"
#include "platform/services/analytics.h"
#include "platform/ui/graphic.h"
#include "shell/coins_controller.h"
#include "missions/missions_controller.h"
#include "ownership/shop_controller.h"
#include "cloud/synchronization_manager.h"
#include "shell/content_manager.h"
#include "shell/core/keys.h"
#include "shell/main_game_manager.h"
#include "shell/player_level_controller.h"
#include "shell_fixture.h"
#include "platform/input/input.h"
#include "player_car/spawn_car.h"
#include "vehicle/vehicle_controller.h"

namespace offroad {
namespace {
using namespace eng;
using offroad::testing::At;
using offroad::testing::Shown;
using offroad::testing::Tap;

// Padlocks returns one flag per name in this order, and the first-launch test compares the result
// with a literal list of eight flags. A name added, removed or moved here needs the same change in
// that list.
const char* kLockers[] = {"UserButtonLocker", "CarSettingsButtonLocker", "FuelLocker", "CoinsLocker",
                          "GemsLocker", "TasksButtonLocker", "MapButtonLocker", "ShopButtonLocker"};

std::vector<bool> Padlocks() {
  std::vector<bool> out;
  for (const char* n : kLockers) out.push_back(Shown(std::string("Canvas/HUD/") + n));
  return out;
}

std::string TextAt(const std::string& path) {
  GameObject* go = At(path);
  Text* t = go ? go->GetComponent<Text>() : nullptr;
  return t ? t->text : "<none>";
}

// Walks the start screen as a new player: language, profile, then Play. The game scene must be
// loaded and the store must still be that of a first launch, or the language panel check fails.
// The fatal assertions need a void function and return from this helper alone, so after a failure
// here the calling test still runs its own checks.
void PlayFirstLaunch(eng::testing::ScopedWorld& sw) {
  ASSERT_TRUE(offroad::testing::UntilFirstSync(sw));
  ASSERT_TRUE(Shown("Canvas/StartScreen/LanguagePanel")) << "the very first launch offers the language panel";
  EXPECT_FALSE(Shown("Canvas/StartScreen/PlayButton"));
  // Each tap opens the way to the next one: NextButton brings up the profile panel, and Play,
  // hidden until now, can be tapped after DoneButton. The order cannot be changed.
  ASSERT_TRUE(Tap("Canvas/StartScreen/LanguagePanel/NextButton"));
  ASSERT_TRUE(Shown("Canvas/StartScreen/ProfilePanel"));
  ASSERT_TRUE(Tap("Canvas/StartScreen/ProfilePanel/DoneButton"));
  ASSERT_TRUE(Tap("Canvas/StartScreen/PlayButton"));
  sw.Frames(2);
}

TEST(GameScene, LongLivedServicesComeFirstAndTheCatalogueIsComplete) {
  eng::testing::ScopedWorld sw(false);
  std::string err;
  ASSERT_TRUE(offroad::testing::LoadGameScene(&err)) << err;
  EXPECT_EQ(World::Get().sceneList().at(0), "Game");
  EXPECT_EQ(World::Get().sceneList().at(1), "Racing");
  // Creation order is checked straight after the load, before a frame has run. The loop below has
  // a fixed bound of 5, which must stay equal to the length of the name list.
  const auto& objects = World::Get().objects();
  const char* first[] = {"ContentManager", "SynchronizationManager", "MyRealTimePlayed", "AdsManager",
                         "InAppReviewController"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(objects[size_t(i)]->name, first[i]);

  ContentManager* c = ContentManager::obj.get();
  ASSERT_NE(c, nullptr);
  EXPECT_GE(c->cars.size(), 10u);
  EXPECT_GE(c->interiorToys.size(), 17u);
  EXPECT_FALSE(c->missionsCars.empty());
  EXPECT_FALSE(c->levels.empty());
  EXPECT_EQ(c->cars[0].indexInMenu, 0) << "car 0 comes first in the menu";
  // One slot per car, ticked off as its menu place is met. With every index in range and none met
  // twice, the places must be exactly 0 to size - 1. Three cars at 0, 2, 1 pass; 0, 2, 2 fails on
  // the third car, whose slot is already taken.
  std::vector<bool> places(c->cars.size());
  for (auto& car : c->cars) {
    EXPECT_GE(car.numberOfBoxes, 1);
    EXPECT_LE(car.numberOfBoxes, 4);
    // The two range checks are fatal because the index is used on the vector right after them, and
    // an index outside it would be undefined behaviour.
    ASSERT_GE(car.indexInMenu, 0);
    ASSERT_LT(size_t(car.indexInMenu), places.size());
    EXPECT_FALSE(places[size_t(car.indexInMenu)]) << "menu places are distinct";
    places[size_t(car.indexInMenu)] = true;
  }
  // 10500 is the coin grant that the first-launch test expects in the store, so a change to the
  // grant or to the price of car 1 has to keep this relation.
  EXPECT_LE(c->cars[1].needPointsForCar, 10500) << "the tutorial's first purchase is affordable with the grant";

  sw.Frames(1);
  PlayerLevelController* level = PlayerLevelController::obj.get();
  ASSERT_NE(level, nullptr);
  EXPECT_GE(level->xpForLevelUp.size(), 30u);
  // Both reward tables must be at least as long as the threshold table, so that an index valid for
  // xpForLevelUp is valid for the rewards too. Longer reward tables are accepted.
  EXPECT_GE(level->coinsReward.size(), level->xpForLevelUp.size());
  EXPECT_GE(level->gemsReward.size(), level->xpForLevelUp.size());
  // Thresholds must rise strictly: two equal neighbours fail as well. The loop starts at 1 because
  // each entry is compared with the one before it.
  for (size_t i = 1; i < level->xpForLevelUp.size(); ++i) EXPECT_GT(level->xpForLevelUp[i], level->xpForLevelUp[i - 1]);
}

TEST(GameScene, FirstLaunchStartsTheTutorialAndPaysTheGrantOnce) {
  eng::testing::ScopedWorld sw(false);
  std::string err;
  ASSERT_TRUE(offroad::testing::LoadGameScene(&err)) << err;
  PlayFirstLaunch(sw);

  EXPECT_TRUE(MainGameManager::gameWasStarted);
  EXPECT_TRUE(MainGameManager::tutorial);
  EXPECT_FALSE(Shown("Canvas/StartScreen"));
  EXPECT_TRUE(Shown("Canvas/Tutorial/IntroTutorialPanel0"));
  ASSERT_NE(MissionsController::obj, nullptr);
  EXPECT_EQ(MissionsController::obj->activeMissionsIds, std::vector<int>{0});
  // The flags follow kLockers, so the two false entries at positions 3 and 4 are CoinsLocker and
  // GemsLocker; the other six padlocks show when the tutorial starts.
  EXPECT_EQ(Padlocks(), (std::vector<bool>{true, true, true, false, false, true, true, true}));
  EXPECT_EQ(PlayerPrefs::GetInt("PlayerCoinsAmount"), 10500);
  EXPECT_EQ(PlayerPrefs::GetInt("PlayerGemsAmount"), 10);
  // The amounts are checked twice, in the store and in the HUD text, so a grant that is saved but
  // not displayed also fails.
  EXPECT_EQ(TextAt("Canvas/HUD/TopBar/CoinsAmount"), "10500");
  EXPECT_EQ(TextAt("Canvas/HUD/TopBar/GemsAmount"), "10");
  EXPECT_TRUE(PlayerPrefs::HasKey("InitialCoins"));
  EXPECT_TRUE(PlayerPrefs::HasKey("VibrationDefaultSet"));
  EXPECT_FLOAT_EQ(AudioListener::volume, 0.5f) << "the listener takes the general volume one frame in";

  // Pressing Play again (a scene reload) does not pay twice.
  MainGameManager::obj->InitializeGame();
  // A second payment would leave 21000 here. InitialCoins is already in the store at this point,
  // the same key the resumed-player test sets beforehand to start without a grant.
  EXPECT_EQ(PlayerPrefs::GetInt("PlayerCoinsAmount"), 10500);
}

TEST(GameScene, RelaunchBeforeTheFirstRefuelStartsOver) {
  // Declared outside the block so that the saved store outlives the first world, which has to be
  // gone before the second one is made.
  std::string store;
  {
    eng::testing::ScopedWorld sw(false);
    std::string err;
    ASSERT_TRUE(offroad::testing::LoadGameScene(&err)) << err;
    PlayFirstLaunch(sw);
    // The snapshot is taken after Quit, so it holds the store as the first run leaves it on exit.
    World::Get().Quit();
    store = offroad::testing::StoreSnapshot();
  }
  eng::testing::ScopedWorld sw(false);
  offroad::testing::RestoreStore(store);
  // Proves that the snapshot really came through. Without this check the absence of the key after
  // the load could just mean that nothing had been restored.
  ASSERT_TRUE(PlayerPrefs::HasKey("InitialCoins"));
  std::string err;
  ASSERT_TRUE(offroad::testing::LoadGameScene(&err)) << err;
  EXPECT_FALSE(PlayerPrefs::HasKey("InitialCoins")) << "neither TutorialPassed nor GasStationPassed: the store is wiped";
  EXPECT_EQ(PlayerPrefs::GetInt("PlayerCoinsAmount"), 0);
  // Goes through the whole start screen again, so it also proves that the language panel is
  // offered as on a first launch.
  PlayFirstLaunch(sw);
  EXPECT_EQ(PlayerPrefs::GetInt("PlayerCoinsAmount"), 10500);
}

TEST(GameScene, PlayerPastTheFirstRefuelResumesBehindTheStartScreen) {
  eng::testing::ScopedWorld sw(false);
  // These keys must be in place before the scene loads, since loading is what wipes the store when
  // neither progress key is there. TutorialPassed is left out on purpose: the player is past the
  // refuel but still in the tutorial, as checked near the end.
  PlayerPrefs::SetInt("GasStationPassed", 1);
  PlayerPrefs::SetInt("InitialCoins", 1);
  PlayerPrefs::SetInt("PlayerCoinsAmount", 420);
  PlayerPrefs::SetString("SerializedMissionsData", "");
  // Capturing starts before the load so that the spawn behind the start screen is counted together
  // with whatever Play causes.
  Log::Capture log;
  std::string err;
  ASSERT_TRUE(offroad::testing::LoadGameScene(&err)) << err;
  ASSERT_TRUE(offroad::testing::UntilFirstSync(sw));
  EXPECT_TRUE(Shown("Canvas/StartScreen/PlayButton")) << "Play at once";
  EXPECT_FALSE(Shown("Canvas/StartScreen/LanguagePanel"));
  EXPECT_TRUE(Shown("Canvas/HUD/MapArea/OpenBigMapButton")) << "the world resumed behind the start screen";
  EXPECT_TRUE(MainGameManager::obj->alreadyInitiated);
  // The car behind the start screen does not drive on the keys, as no finger
  // could drive it there.
  ASSERT_TRUE(SpawnCar::obj && SpawnCar::obj->vc);
  VehicleController* car = SpawnCar::obj->vc;
  InputFeed::SetKey("up", true);
  sw.Frames(30);
  EXPECT_EQ(car->input.vertical, 0) << "no throttle behind the start screen";
  // The key is released and a frame passes before Play is tapped, so the throttle seen later comes
  // from the new press and not from one held over.
  InputFeed::SetKey("up", false);
  sw.Frames(1);
  ASSERT_TRUE(Tap("Canvas/StartScreen/PlayButton"));
  sw.Frames(1);
  InputFeed::SetKey("up", true);
  sw.Frames(2);
  EXPECT_GT(car->input.vertical, 0) << "the keys drive once the game is on";
  InputFeed::SetKey("up", false);
  int spawns = 0;
  // The comparison adds 0 or 1, so a log line counts once however often it holds the text.
  for (auto& l : log.lines()) spawns += l.message.find("car spawned") != std::string::npos;
  EXPECT_EQ(spawns, 1) << "Play does not resume the world a second time";
  EXPECT_EQ(PlayerPrefs::GetInt("PlayerCoinsAmount"), 420) << "no grant";
  EXPECT_TRUE(MainGameManager::tutorial) << "the tutorial is not passed yet";
  EXPECT_TRUE(Shown("Canvas/HUD/MapArea/Map")) << "the minimap shows for a resumed player";
  // Only car 0 was bought: the shop entrance shows.
  EXPECT_TRUE(ShopController::obj->enterShopPoint->activeSelf());
}

// The HUD's task list opens from its button over the driving controls and
// closes again; the change-car warning, which pauses the game, has its own
// button that lets the game go on.
TEST(GameScene, TheTaskListOpensFromTheHudAndTheChangeCarWarningCloses) {
  eng::testing::ScopedWorld sw(false);
  PlayerPrefs::SetInt("GasStationPassed", 1);
  // With both progress keys set the player is past the tutorial, unlike the resumed player in the
  // test above.
  PlayerPrefs::SetInt("TutorialPassed", 1);
  PlayerPrefs::SetInt("InitialCoins", 1);
  PlayerPrefs::SetString("SerializedMissionsData", "");
  std::string err;
  ASSERT_TRUE(offroad::testing::LoadGameScene(&err)) << err;
  ASSERT_TRUE(offroad::testing::UntilFirstSync(sw));
  ASSERT_TRUE(Tap("Canvas/StartScreen/PlayButton"));
  sw.Frames(2);
  ASSERT_TRUE(Shown("Canvas/HUD/MobileControls"));
  ASSERT_TRUE(Tap("Canvas/HUD/TasksButton"));
  sw.Frames(2);
  EXPECT_TRUE(Shown("Canvas/Panels/MissionPanel"));
  EXPECT_FALSE(Shown("Canvas/HUD/MobileControls")) << "the list covers the driving controls";
  ASSERT_TRUE(Tap("Canvas/Panels/MissionPanel/CloseButton"));
  sw.Frames(2);
  EXPECT_FALSE(Shown("Canvas/Panels/MissionPanel"));
  EXPECT_TRUE(Shown("Canvas/HUD/MobileControls"));

  // The warning as the start-point check raises it.
  MainGameManager* m = MainGameManager::obj.get();
  // Sets up by hand the three things the warning involves: hidden controls, stopped time and the
  // panel itself. The close button has to undo all of them, which is what the last three checks
  // cover.
  m->HideDrivingControls();
  m->StopTime();
  m->changeCarTutorialPanel->SetActive(true);
  sw.Frames(2);
  ASSERT_TRUE(Tap("Canvas/Tutorial/ChangeCarTutorialPanel/CloseButton"));
  sw.Frames(2);
  EXPECT_FALSE(Shown("Canvas/Tutorial/ChangeCarTutorialPanel"));
  EXPECT_EQ(eng::Time::timeScale, 1.0f) << "the game goes on";
  EXPECT_TRUE(Shown("Canvas/HUD/MobileControls"));
}

TEST(GameScene, RestartGoesThroughTheLoadingScreenAndSkipsTheStartScreen) {
  eng::testing::ScopedWorld sw(false);
  std::string err;
  ASSERT_TRUE(offroad::testing::LoadGameScene(&err)) << err;
  PlayFirstLaunch(sw);
  // These references are taken before the restart to compare identities after it: the catalogue
  // and the synchronization manager must be the very same objects, while the old game manager must
  // be gone, which its reference shows by testing false.
  Ref<ContentManager> catalogue = ContentManager::obj;
  Ref<SynchronizationManager> sync = SynchronizationManager::obj;
  Ref<MainGameManager> before = MainGameManager::obj;
  MainGameManager::obj->Restart();
  ASSERT_TRUE(Shown("Canvas/LoadingScreen"));
  EXPECT_FLOAT_EQ(MainGameManager::obj->BirdsVolumeParameter(), -80) << "the ambience is muted behind the loading screen";
  sw.Seconds(1.0);  // the loading animation calls LoadSceneNow
  EXPECT_FALSE(before) << "the scene was reloaded";
  ASSERT_TRUE(MainGameManager::obj);
  EXPECT_EQ(ContentManager::obj, catalogue);
  EXPECT_EQ(SynchronizationManager::obj, sync);
  EXPECT_EQ(FindObjectsOfType<ContentManager>().size(), 1u) << "the scene's second copy removed itself";
  EXPECT_EQ(FindObjectsOfType<SynchronizationManager>().size(), 1u);
  EXPECT_FALSE(Shown("Canvas/StartScreen")) << "Play was pressed in this run";
  EXPECT_EQ(MissionsController::obj->activeMissionsIds, std::vector<int>{0}) << "the tutorial restarts at once";
  // Before the first refuel every load wipes the store, so the grant is paid anew.
  EXPECT_EQ(PlayerPrefs::GetInt("PlayerCoinsAmount"), 10500);
}

}  // namespace
}  // namespace offroad
