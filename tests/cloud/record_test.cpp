// The save record built from the store and applied to another store.
#include <gtest/gtest.h>

#include <set>

#include "cloud_fixture.h"
#include "platform/store/pref_store.h"

namespace offroad {
namespace {
using namespace eng;
using testing::SyncWorld;

// Every key that travels, each with a value of its own.
void FillTravellingKeys() {
  // The counter gives each key its own number (PlayerLevel 101, PlayerXP 102 and so on), so two
  // fields swapped in the record or the codec would show up in the comparison.
  int n = 1;
  for (const char* k : {"PlayerLevel", "PlayerXP", "CharacterAvatar", "SelectedCharacterSkin", "InGarage",
                        "PlayerCoinsAmount", "PlayerGemsAmount", "SelectedCar", "levelID", "MaxLevelReached",
                        "FirstHintShown", "SecondHintShown", "ThirdHintShown", "MissionToActivate", "HarborStatus",
                        "WaterDeliveryStatus", "RacingStatus", "FarmerStatus", "CarServiceStatus", "VinnieUnlocked",
                        "GarageTutorialWasShown", "TotalTreasures", "UFO_DLC_Unlocked", "MissionCar", "MissionCarId",
                        "FuelAdditive", "EngineAdditive", "FuelAdditiveEndTime", "EngineAdditiveEndTime",
                        "ChristmasPresentsDelivered"})
    PlayerPrefs::SetInt(k, 100 + n++);
  PlayerPrefs::SetInt("SelectedCar", 2);  // a car owned below: a choice nothing mends
  // Steps of 1.25 from 0.5 give 1.75, 3, 4.25 and so on up to 10.5. Binary floats hold these
  // exactly, so rounding cannot blur the comparison of the two stores.
  float f = 0.5f;
  for (const char* k : {"SavedCarPositionX", "SavedCarPositionY", "SavedCarPositionZ", "SavedCarRotationX",
                        "SavedCarRotationY", "SavedCarRotationZ", "FuelLevel", "GameTime"})
    PlayerPrefs::SetFloat(k, f += 1.25f);
  PlayerPrefs::SetString("CharacterName", "Łukasz the driver");
  PlayerPrefs::SetString("SerializedMissionsData", "AAEAAAD/////AQAAAAAAAAAM");
  // Applying a record writes its tutorial flag as 1, to AdAvailable as well, so both keys hold 1
  // here or the stores would differ.
  PlayerPrefs::SetInt("TutorialPassed", 1);
  PlayerPrefs::SetInt("AdAvailable", 1);
  PlayerPrefs::SetInt("InitialCoins", 1);
  // Three cars match the tiny scene's catalogue, which sets the length of the record's car array.
  // Car c gets c + 1, so car 2 stores 3 and entries that changed places are noticed.
  for (int c = 0; c < 3; ++c) {
    for (const char* k : {"PurchasedCar", "EngineUpgrade1", "EngineUpgrade2", "EngineUpgrade3", "WheelUpgrade1",
                          "WheelUpgrade2", "WheelUpgrade3"})
      PlayerPrefs::SetInt(k + std::to_string(c), c + 1);
    PlayerPrefs::SetFloat("Car" + std::to_string(c) + "EngineMaxPowerModificator", 1.05f + c);
  }
  // Even rims hold a stored 0 and not a missing key, so the comparison also requires that zero
  // entries are written when the record is applied.
  for (int i = 0; i < 112; ++i) PlayerPrefs::SetInt("RimsStatus" + std::to_string(i), i % 2);
  for (int i = 0; i < 7; ++i) PlayerPrefs::SetInt("SteeringWheelStatus" + std::to_string(i), 1);
  for (int i = 0; i < 2; ++i) PlayerPrefs::SetInt("PurchasedToy" + std::to_string(i), 1);
  // The checkpoints become 1, 5 and 32, values that differ from each other and from their ids.
  for (int id : {2, 10, 64}) PlayerPrefs::SetInt("LastCheckPointOnMission" + std::to_string(id), id / 2);
  for (int id : {0, 3, 11}) PlayerPrefs::SetInt("Treasure" + std::to_string(id), 1);
}

// Keys that stay on the device.
void FillLocalKeys() {
  // Played seconds travel beside the record, as the saved game's own total, so applying a record
  // leaves this key alone.
  PlayerPrefs::SetInt("TotalTimePlayed", 5000);
  PlayerPrefs::SetFloat("Car1WheelSizeModificator", 1.2f);
  PlayerPrefs::SetInt("Car1Drivetrain", 2);
  PlayerPrefs::SetInt("SelectedRims1", 4);
  PlayerPrefs::SetInt("GasStationPassed", 1);
  PlayerPrefs::SetFloat("CarColorR1", 0.3f);
  PlayerPrefs::SetInt("GeneralVolume", 1);
  PlayerPrefs::SetInt("RefusedAuthentication", 0);
}

// Through the bytes, as the cloud carries it: the keys that travel arrive
// exactly, the others stay behind.
TEST(SaveRecord, StoreToRecordToAnEmptyStoreGivesTheSameKeys) {
  SyncWorld w("roundtrip");
  // A cancelled sign-in keeps the manager from opening a saved game, so no pass of its own changes
  // the store while the test fills and reads it.
  w.games->SetSignInAnswer(false, SignInStatus::Canceled);
  w.Load();
  // Cleared after the load, so that keys written while the scene starts cannot slip into the
  // snapshot below.
  PlayerPrefs::DeleteAll();
  FillTravellingKeys();
  // The snapshot is taken before the local keys are added. If one of those travelled, the final
  // store would hold more than this text.
  const std::string travelling = PrefsToJson(PlayerPrefs::Backend());
  FillLocalKeys();
  const std::vector<uint8_t> bytes = Serialization::serialization(w.sync().GetCurrentDataNow());

  PlayerPrefs::DeleteAll();
  const GameSaveStruct back = Serialization::deserialization(bytes);
  ASSERT_FALSE(Serialization::dataIsNull) << Serialization::error;
  // The store is empty at this point, so whatever the comparison finds was written by this call.
  SynchronizationManager::SetNewPrefs(back);
  EXPECT_EQ(PrefsToJson(PlayerPrefs::Backend()), travelling);
}

TEST(SaveRecord, AFreshPlayersRecord) {
  SyncWorld w("fresh");
  w.games->SetSignInAnswer(false, SignInStatus::Canceled);
  w.Load();
  PlayerPrefs::DeleteAll();
  const GameSaveStruct r = w.sync().GetCurrentDataNow();
  ASSERT_TRUE(r.cars);
  // Array lengths do not depend on stored keys: an empty store still gives three cars and two
  // toys, as in the catalogue, and the full 112 rims and 7 wheels, all zero.
  EXPECT_EQ(r.cars->size(), 3u);
  EXPECT_EQ(r.rimsUpgrades, std::vector<int32_t>(112, 0));
  EXPECT_EQ(r.steeringWheelUpgrades, std::vector<int32_t>(7, 0));
  EXPECT_EQ(r.interiorToys, std::vector<int32_t>(2, 0));
  EXPECT_TRUE(r.lastCheckPointOnMission.empty());
  EXPECT_EQ(r.lastCheckPointOnMission.HashSize(), 0);
  EXPECT_TRUE(r.treasureStatus.empty());
  EXPECT_EQ(r.characterName, std::optional<std::string>(""));
  EXPECT_EQ(r.serializedMissionsData, std::optional<std::string>(""));
  EXPECT_EQ(r.tutorialPassed, 0);
  EXPECT_EQ(r.initialCoins, 0);
  EXPECT_EQ(r.gameTime, 0) << "an absent time of day travels as 0";
  EXPECT_EQ(r.timePlayed, 0);
  EXPECT_EQ(r.ads, 0);
  EXPECT_EQ(r.versionCode, testing::kVersion);
}

// Taken from the store's keys, ascending by id, whatever scene is loaded.
TEST(SaveRecord, DictionariesComeFromTheStoresMissionAndTreasureKeys) {
  SyncWorld w("dicts");
  w.games->SetSignInAnswer(false, SignInStatus::Canceled);
  w.Load();
  PlayerPrefs::DeleteAll();
  // Mission 10 is stored before mission 2, and as text "10" also sorts before "2". Only a numeric
  // sort gives the expected {2, 1}, {10, 3}.
  PlayerPrefs::SetInt("LastCheckPointOnMission10", 3);
  PlayerPrefs::SetInt("LastCheckPointOnMission2", 1);
  PlayerPrefs::SetInt("LastCheckPointOnMission007", 9);  // never written so
  PlayerPrefs::SetInt("LastCheckPointOnMissionX", 9);
  PlayerPrefs::SetInt("Treasure5", 1);
  // This key has the right prefix but no number after it, and TotalTreasures only contains a
  // similar word. Neither may become an entry.
  PlayerPrefs::SetInt("TreasureChest", 1);
  PlayerPrefs::SetInt("TotalTreasures", 1);
  const GameSaveStruct r = w.sync().GetCurrentDataNow();
  std::vector<IntDictionary::Entry> checkpoints(r.lastCheckPointOnMission.begin(), r.lastCheckPointOnMission.end());
  EXPECT_EQ(checkpoints, (std::vector<IntDictionary::Entry>{{2, 1}, {10, 3}}));
  std::vector<IntDictionary::Entry> treasures(r.treasureStatus.begin(), r.treasureStatus.end());
  EXPECT_EQ(treasures, (std::vector<IntDictionary::Entry>{{5, 1}}));
}

TEST(SaveRecord, ApplyingNeverDeletesAndSkipsWhatTheRecordLacks) {
  SyncWorld w("apply");
  w.games->SetSignInAnswer(false, SignInStatus::Canceled);
  w.Load();
  PlayerPrefs::DeleteAll();
  PlayerPrefs::SetInt("TutorialPassed", 1);
  PlayerPrefs::SetInt("InitialCoins", 1);
  PlayerPrefs::SetString("CharacterName", "Local");
  PlayerPrefs::SetInt("RimsStatus3", 1);
  PlayerPrefs::SetInt("PurchasedCar2", 1);
  // A stored 0 can be told from a missing key and from any value a record might bring, so a write
  // to this key would be seen.
  PlayerPrefs::SetFloat("Car1WheelSizeModificator", 0);

  GameSaveStruct r;  // a default record: no arrays, no name, presence flags 0
  // Two cars against a catalogue of three: car 0 is all defaults, car 1 is bought and has
  // upgrades, and car 2 has no entry, so its purchase must survive.
  r.cars = CarArray{Car{}, Car{1, 0, 0, 0, 1, 1, 0, 1.5f}};
  r.lastCheckPointOnMission.Set(-4, 2);  // no key was ever written for it
  r.lastCheckPointOnMission.Set(7, 2);
  SynchronizationManager::SetNewPrefs(r);
  // The record's tutorial and coins flags are 0 here. That means there is nothing to set, not that
  // the local keys should go.
  EXPECT_TRUE(PlayerPrefs::HasKey("TutorialPassed"));
  EXPECT_TRUE(PlayerPrefs::HasKey("InitialCoins"));
  EXPECT_FALSE(PlayerPrefs::HasKey("AdAvailable"));
  EXPECT_EQ(PlayerPrefs::GetString("CharacterName"), "Local");
  EXPECT_EQ(PlayerPrefs::GetInt("RimsStatus3"), 1);
  EXPECT_EQ(PlayerPrefs::GetInt("PurchasedCar2"), 1) << "fewer cars: only those entries";
  EXPECT_EQ(PlayerPrefs::GetInt("PurchasedCar1"), 1);
  // The key is the stem WheelUpgrade2 followed by car index 1, so it is the second wheel upgrade
  // of car 1.
  EXPECT_EQ(PlayerPrefs::GetInt("WheelUpgrade21"), 1);
  EXPECT_EQ(PlayerPrefs::GetFloat("Car1WheelSizeModificator"), 0) << "the wheel size does not travel";
  EXPECT_EQ(PlayerPrefs::GetInt("LastCheckPointOnMission7"), 2);
  EXPECT_FALSE(PlayerPrefs::HasKey("LastCheckPointOnMission-4"));

  // The flag counts as set for a value other than 0 and is stored as 1, so the 3 does not reach
  // the store.
  r.tutorialPassed = 3;
  SynchronizationManager::SetNewPrefs(r);
  EXPECT_EQ(PlayerPrefs::GetInt("TutorialPassed"), 1);
  EXPECT_EQ(PlayerPrefs::GetInt("AdAvailable"), 1);
}

}  // namespace
}  // namespace offroad
