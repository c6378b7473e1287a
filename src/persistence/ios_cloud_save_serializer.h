#pragma once
// JSON envelope of the save record for a key-value cloud store, tagged with a
// format marker so foreign text is never taken for a save.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "persistence/save_record.h"

namespace offroad {

class IosCloudSaveSerializer {
 public:
  static constexpr std::string_view FormatMarker = "JVQ_IOS_CLOUD_SAVE_V1";

  struct IntIntPairDto {
    int32_t key = 0;
    int32_t value = 0;
    friend bool operator==(const IntIntPairDto&, const IntIntPairDto&) = default;
  };

  // The record as it goes to JSON: the marker first, then the record's
  // members, with the dictionaries as pair arrays.
  struct GameSaveStructIosDto {
    std::string formatMarker;
    int32_t playerLevel = 0;
    int32_t playerXp = 0;
    int32_t characterAvatar = 0;
    int32_t characterSkin = 0;
    std::optional<std::string> characterName;
    float carPosX = 0;
    float carPosY = 0;
    float carPosZ = 0;
    float carRotX = 0;
    float carRotY = 0;
    float carRotZ = 0;
    float fuelLevel = 0;
    int32_t inGarage = 0;
    float gameTime = 0;
    int32_t coins = 0;
    int32_t gems = 0;
    std::optional<CarArray> cars;
    int32_t selectedcar = 0;
    int32_t selectedlevel = 0;
    int32_t maxLevelReached = 0;
    int32_t firstHint = 0;
    int32_t secondHint = 0;
    int32_t thirdHint = 0;
    std::optional<std::string> serializedMissionsData;
    int32_t missionToActivate = 0;
    std::vector<IntIntPairDto> lastCheckPointOnMission;
    int32_t timePlayed = 0;
    int32_t harborStatus = 0;
    int32_t waterDeliveryStatus = 0;
    int32_t racingStatus = 0;
    int32_t farmerStatus = 0;
    int32_t carServiceStatus = 0;
    int32_t vinnieStatus = 0;
    int32_t tutorialPassed = 0;
    int32_t garageTutorial = 0;
    int32_t initialCoins = 0;
    int32_t totalTreasuresCollected = 0;
    std::vector<IntIntPairDto> treasureStatus;
    int32_t ads = 0;
    int32_t ufoDlc = 0;
    int32_t missionCar = 0;
    int32_t missionCarId = 0;
    int32_t versionCode = 0;
    std::optional<std::vector<int32_t>> rimsUpgrades;
    std::optional<std::vector<int32_t>> steeringWheelUpgrades;
    std::optional<std::vector<int32_t>> interiorToys;
    int32_t fuelAdditive = 0;
    int32_t enginePowerAdditive = 0;
    int32_t fuelAdditiveEndTime = 0;
    int32_t engineAdditiveEndTime = 0;
    int32_t christmasPresentsDelivered = 0;
  };

  static std::string SerializeToJson(const GameSaveStruct& data);
  // False, and no record, for anything but a JSON object carrying the marker
  // with members of the right types.
  static bool TryDeserializeJson(std::string_view json, std::optional<GameSaveStruct>& data);

  static GameSaveStructIosDto ToDto(const GameSaveStruct& data);
  static GameSaveStruct FromDto(const GameSaveStructIosDto& dto);
  static std::vector<IntIntPairDto> FromDictionary(const IntDictionary& dictionary);
  // A repeated key keeps its last value.
  static IntDictionary ToDictionary(const std::vector<IntIntPairDto>& pairs);
};

}  // namespace offroad
