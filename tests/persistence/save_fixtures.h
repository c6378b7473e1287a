/*
 * Builds the filled save record that the JSON, binary and corrupted-bytes tests share. Some of
 * them spell out its values and positions, such as level 17, the missing car at index 2 and key 4
 * as the second checkpoint, so a change here has to be matched there.
 */
#pragma once
#include <string>

#include "persistence/save_record.h"

namespace offroad::test {

// Every member away from its default: several cars (one missing), both
// dictionaries filled, the fixed-size arrays at their published sizes.
inline GameSaveStruct FullRecord() {
  GameSaveStruct s;
  s.playerLevel = 17;
  s.playerXp = 123456;
  s.characterAvatar = 3;
  s.characterSkin = 2;
  // 2 + 7 + 140 = 149 bytes, above the 127 that a one-byte length prefix can hold.
  s.characterName = "\xC3\x89tienne " + std::string(140, 'x');  // two-byte length prefix
  s.carPosX = 1234.5f;
  s.carPosY = -0.125f;
  s.carPosZ = 1e-30f;
  s.carRotX = 359.9f;
  s.carRotY = 0.1f;
  // Negative zero equals 0.0f, so record equality cannot notice a lost sign; a test needs signbit
  // or the raw bytes.
  s.carRotZ = -0.0f;
  s.fuelLevel = 37.75f;
  s.inGarage = 1;
  s.gameTime = 43210.5f;
  s.coins = 2147483647;
  s.gems = -5;
  s.cars = CarArray{Car{1, 1, 1, 0, 1, 0, 0, 1.15f}, Car{1, 2, 3, 4, 5, 6, 7, 0.5f}, std::nullopt,
                    Car{0, 0, 0, 0, 0, 0, 1, 3.0f}};
  s.selectedcar = 3;
  s.selectedlevel = 2;
  s.maxLevelReached = 4;
  s.firstHint = 1;
  s.secondHint = 1;
  s.thirdHint = 1;
  s.serializedMissionsData = "AAEAAAD/////AQAAAAAAAAAMAgAAAA==";
  s.missionToActivate = 12;
  for (int id : {1, 4, 9, 16, 25}) s.lastCheckPointOnMission.Set(id, id % 3);
  // Six changes but five entries, so a change count cannot be derived from the entries alone.
  s.lastCheckPointOnMission.Set(4, 7);  // an overwrite counts as a change
  s.timePlayed = 99;
  s.harborStatus = 1;
  s.waterDeliveryStatus = 2;
  s.racingStatus = 3;
  s.farmerStatus = 4;
  s.carServiceStatus = 5;
  s.vinnieStatus = 6;
  s.tutorialPassed = 1;
  s.garageTutorial = 1;
  s.initialCoins = 1;
  s.totalTreasuresCollected = 8;
  for (int i = 0; i < 20; ++i) s.treasureStatus.Set(i, 1);
  s.ads = 1;
  s.ufoDlc = 1;
  s.missionCar = 1;
  s.missionCarId = 2;
  s.versionCode = 58;
  s.rimsUpgrades = std::vector<int32_t>(112);
  for (int i = 0; i < 112; i += 5) (*s.rimsUpgrades)[i] = 1;
  s.steeringWheelUpgrades = std::vector<int32_t>{1, 0, 1, 0, 0, 1, 1};
  s.interiorToys = std::vector<int32_t>{0, 1, 1, 0, 1};
  s.fuelAdditive = 2;
  s.enginePowerAdditive = 3;
  s.fuelAdditiveEndTime = 1700000000;
  s.engineAdditiveEndTime = 1700000600;
  s.christmasPresentsDelivered = 9;
  return s;
}

}  // namespace offroad::test
