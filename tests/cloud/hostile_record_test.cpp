// A cloud record is outside input: whatever it carries reaches the store as
// it is, and the game, whose readers check what they read, plays on.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "cloud/synchronization_manager.h"
#include "persistence/serialization.h"
#include "platform/core/world.h"
#include "platform/services/games_service.h"
#include "platform/store/player_prefs.h"
#include "platform/physics/install.h"
#include "platform/testing/scoped_world.h"
#include "platform/ui/controls.h"
#include "platform/ui/ui.h"
#include "shell/main_game_manager.h"

namespace offroad {
namespace {
using namespace eng;

// Feeds the real game a cloud record full of extreme values and checks that it still starts and
// plays. Hostile builds the record, the test uploads it with more played seconds than the local
// store has, and the sync then restores it and reloads the scene. The checks follow the values
// from there: first what landed in the store, then what the readers made of it, and last a press
// on the play button with ten seconds of play.
GameSaveStruct Hostile() {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const int32_t big = std::numeric_limits<int32_t>::max();
  GameSaveStruct r;
  r.playerLevel = big;
  r.playerXp = -5;
  r.characterAvatar = 9999;
  r.characterSkin = -3;
  // The length, the markup and the control characters strain whatever shows or stores the name,
  // while the text remains a valid string.
  r.characterName = std::string(5000, 'W') + "<color=red>\n\t\x01";
  r.carPosX = nan;
  r.carPosY = inf;
  r.carPosZ = -inf;
  r.carRotX = nan;
  r.carRotY = 1e30f;
  r.carRotZ = -1e30f;
  r.fuelLevel = -inf;
  r.inGarage = 7;
  r.gameTime = nan;
  r.coins = std::numeric_limits<int32_t>::min();
  r.gems = big;
  // Two hundred cars that all carry 1 in their first field, so the selected car 9999 is out of
  // range even for this oversized array.
  r.cars = CarArray(200, Car{1, 9, -9, big, -1, 5, 5, nan});
  r.selectedcar = 9999;
  r.selectedlevel = -1;
  r.maxLevelReached = big;
  r.firstHint = r.secondHint = r.thirdHint = -1;
  r.serializedMissionsData = "!!! not Base64 at all";
  r.missionToActivate = 99999;
  // Id 0 and the largest int are the extremes among ids that are not negative, each paired with a
  // value no mission would write.
  r.lastCheckPointOnMission.Set(0, -7);
  r.lastCheckPointOnMission.Set(big, big);
  r.harborStatus = r.waterDeliveryStatus = r.racingStatus = r.farmerStatus = r.carServiceStatus = 5;
  r.vinnieStatus = -1;
  // These two flags stay ordinary: the restored store must still describe a player past the
  // tutorial.
  r.tutorialPassed = 1;
  r.initialCoins = 1;
  r.garageTutorial = 3;
  r.totalTreasuresCollected = -2;
  r.treasureStatus.Set(5, big);
  r.ufoDlc = 9;
  r.missionCar = 1;
  r.missionCarId = -5;
  // A low version keeps the record from counting as one of a newer build, which would stop the
  // sync before the winner is chosen and leave nothing restored.
  r.versionCode = 1;
  // The three arrays miss the expected lengths in both directions: 400 rims where the game has
  // 112, one steering wheel where it has 7, and 50 toys.
  r.rimsUpgrades = std::vector<int32_t>(400, 3);
  r.steeringWheelUpgrades = std::vector<int32_t>(1, -1);
  r.interiorToys = std::vector<int32_t>(50, 2);
  r.fuelAdditive = 3;
  r.enginePowerAdditive = -1;
  r.fuelAdditiveEndTime = big;
  r.engineAdditiveEndTime = std::numeric_limits<int32_t>::min();
  r.christmasPresentsDelivered = -9;
  return r;
}

TEST(HostileRecord, ACloudWinWithWildValuesPlaysOn) {
  eng::testing::ScopedWorld sw(eng::InstallPhysics, false);
  Assets::SetRoot(std::string(OFFROAD_SOURCE_DIR) + "/assets");
  PlayerPrefs::SetInt("TutorialPassed", 1);
  PlayerPrefs::SetInt("InitialCoins", 1);
  PlayerPrefs::SetInt("GasStationPassed", 1);
  PlayerPrefs::SetInt("TotalTimePlayed", 10);
  // 5000 cloud seconds against 10 local ones make the cloud win. The game must be stored before
  // the scene loads, since the first pass reads it right after the start.
  ASSERT_TRUE(LocalGamesService::Current()->PutSavedGame(
      "MainSave", {Serialization::serialization(Hostile()), 5000, "from somewhere", {}}));
  std::string err;
  ASSERT_TRUE(World::Get().LoadSceneList(&err)) << err;
  ASSERT_TRUE(World::Get().LoadSceneNow("Game", &err)) << err;
  // The reference turns false once its object is destroyed, so it tells the reload. Looking the
  // name up again would find the new scene's object instead.
  Ref<GameObject> before = GameObject::Find("MainGameManager");
  for (int i = 0; i < 60 && before; ++i) sw.Frames(1);
  ASSERT_FALSE(before) << "the cloud won and the scene reloaded";
  EXPECT_EQ(PlayerPrefs::GetInt("PlayerLevel"), std::numeric_limits<int32_t>::max()) << "stored as it came";
  EXPECT_EQ(PlayerPrefs::GetFloat("SavedCarPositionY"), 0) << "the codec already turned what is not a number into 0";
  EXPECT_EQ(PlayerPrefs::GetFloat("SavedCarRotationY"), 1e30f);
  EXPECT_EQ(PlayerPrefs::GetInt("RimsStatus399"), 3) << "every entry the record carries";
  EXPECT_EQ(PlayerPrefs::GetInt("SelectedCar"), 11) << "9999 is no car: mended to the last one owned";
  EXPECT_EQ(PlayerPrefs::GetInt("MissionCar"), 0) << "mission car -5 is none: the player's own car";

  // The reloaded scene gets a few frames to start before its button is looked up and pressed.
  sw.Frames(5);
  UITarget play = UI::FindButtonByPath("Canvas/StartScreen/PlayButton");
  ASSERT_TRUE(play.ok()) << play.message;
  ASSERT_TRUE(play.button->Press());
  sw.Seconds(10);
  EXPECT_TRUE(MainGameManager::gameWasStarted);
  ASSERT_TRUE(MainGameManager::obj);
  // The cloud's played seconds are still known after the reload, although the scene has a new
  // manager.
  EXPECT_EQ(SynchronizationManager::obj->totalTimePlayedCloud, 5000);
}

}  // namespace
}  // namespace offroad
