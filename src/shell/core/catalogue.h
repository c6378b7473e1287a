#pragma once
// The entries of the catalogue of everything the player can own or drive.
// An item's position in its list is its id in every stored key, in the cloud
// record and in analytics, so entries are only ever appended.
#include <memory>
#include <string>

#include "platform/math/mathf.h"

namespace eng {
class Sprite;
}

namespace offroad {

struct Cars {
  enum class OffroadLevel { Low, Medium, High };
  enum class EnginePower { Low, Medium, High };
  enum class FuelConsumption { Low, Medium, High };
  enum class FuelTank { Low, Medium, High };

  std::string resourceNameCar;  // template path of the car
  std::shared_ptr<eng::Sprite> carSprite;
  int needPointsForCar = 0;  // price in coins unless gemsCar
  bool gemsCar = false;
  int needGemsForCar = 0;
  int tireRadiusUpgrade1Cost = 0;
  int tireRadiusUpgrade2Cost = 0;
  int tireRadiusUpgrade3Cost = 0;
  int engineUpgrade1Cost = 0;
  int engineUpgrade2Cost = 0;
  int engineUpgrade3Cost = 0;
  int indexInMenu = 0;    // place in the shop and garage lists
  int numberOfBoxes = 1;  // cargo capacity, 1 to 4
  OffroadLevel offroadLevel = OffroadLevel::Low;
  EnginePower enginePower = EnginePower::Low;
  FuelConsumption fuelConsumption = FuelConsumption::Low;
  FuelTank fuelTank = FuelTank::Low;

  template <class V>
  void Visit(V& v) {
    v.field("resourceNameCar", resourceNameCar);
    v.field("carSprite", carSprite);
    v.field("needPointsForCar", needPointsForCar);
    v.field("gemsCar", gemsCar);
    v.field("needGemsForCar", needGemsForCar);
    v.field("tireRadiusUpgrade1Cost", tireRadiusUpgrade1Cost);
    v.field("tireRadiusUpgrade2Cost", tireRadiusUpgrade2Cost);
    v.field("tireRadiusUpgrade3Cost", tireRadiusUpgrade3Cost);
    v.field("engineUpgrade1Cost", engineUpgrade1Cost);
    v.field("engineUpgrade2Cost", engineUpgrade2Cost);
    v.field("engineUpgrade3Cost", engineUpgrade3Cost);
    v.field("indexInMenu", indexInMenu);
    v.field("numberOfBoxes", numberOfBoxes);
    v.field("offroadLevel", offroadLevel);
    v.field("enginePower", enginePower);
    v.field("fuelConsumption", fuelConsumption);
    v.field("fuelTank", fuelTank);
  }
};

struct Toys {
  std::string resourceNameToy;         // template in the cabin
  std::string resourceNameToyPreview;  // template of the shop preview
  std::shared_ptr<eng::Sprite> toySprite;
  int toyPrice = 0;  // gems

  template <class V>
  void Visit(V& v) {
    v.field("resourceNameToy", resourceNameToy);
    v.field("resourceNameToyPreview", resourceNameToyPreview);
    v.field("toySprite", toySprite);
    v.field("toyPrice", toyPrice);
  }
};

struct Levels {
  enum class levelEnvironment { Grass, Snow, Sand, RedSand };

  std::string resourceNameLevel;
  levelEnvironment environment = levelEnvironment::Grass;
  std::string directionalLightTemplateName;
  eng::Color fogColor;
  bool darkDustColor = false;
  std::string volumeProfileName;
  std::string skyboxPath;
  eng::Color ambientLightColor;
  bool headLightsOn = false;
  int goldResult = 0;
  bool duplicateLevel = false;  // reuses another level's scenery
  int duplicateLevelGoldResult = 0;

  template <class V>
  void Visit(V& v) {
    v.field("resourceNameLevel", resourceNameLevel);
    v.field("environment", environment);
    v.field("directionalLightTemplateName", directionalLightTemplateName);
    v.field("fogColor", fogColor);
    v.field("darkDustColor", darkDustColor);
    v.field("volumeProfileName", volumeProfileName);
    v.field("skyboxPath", skyboxPath);
    v.field("ambientLightColor", ambientLightColor);
    v.field("headLightsOn", headLightsOn);
    v.field("goldResult", goldResult);
    v.field("duplicateLevel", duplicateLevel);
    v.field("duplicateLevelGoldResult", duplicateLevelGoldResult);
  }
};

}  // namespace offroad
