#pragma once
// Every stored key of the game: its text, its type and the value a reader gets
// when it is absent. Nothing else in the game spells a key; a reader that needs
// a different default has its own entry here.
//
// Families append a decimal index straight to a prefix ("PurchasedCar" + 10 is
// "PurchasedCar10", never padded); per-car keys wrap the index ("Car" + 3 +
// "Abs"). Presence flags ("TutorialPassed", ...) count as set whenever the key
// exists, whatever its value.
#include <cstdint>
#include <string>
#include <string_view>

namespace offroad {

struct IntKey {
  std::string_view name;
  int32_t fallback = 0;
  int32_t Get() const;
  void Set(int32_t value) const;
  bool Exists() const;
  void Delete() const;
};

struct FloatKey {
  std::string_view name;
  float fallback = 0;
  float Get() const;
  void Set(float value) const;
  bool Exists() const;
};

struct StringKey {
  std::string_view name;
  std::string_view fallback;
  std::string Get() const;
  void Set(std::string_view value) const;
  bool Exists() const;
};

// Set by existence; written as 1.
struct FlagKey {
  std::string_view name;
  bool IsSet() const;
  void Set() const;
  // The stored number, for the few readers that look at the value (0 absent).
  int32_t Value() const;
};

// prefix + index + suffix.
std::string IndexedKey(std::string_view prefix, int index, std::string_view suffix = {});

struct IntKeyFamily {
  std::string_view prefix;
  std::string_view suffix;
  int32_t fallback = 0;
  std::string Name(int index) const { return IndexedKey(prefix, index, suffix); }
  int32_t Get(int index) const;
  void Set(int index, int32_t value) const;
  bool Exists(int index) const;
  void Delete(int index) const;
};

struct FloatKeyFamily {
  std::string_view prefix;
  std::string_view suffix;
  float fallback = 0;
  std::string Name(int index) const { return IndexedKey(prefix, index, suffix); }
  float Get(int index) const;
  void Set(int index, float value) const;
  bool Exists(int index) const;
};

namespace keys {

// --- game shell ---
inline constexpr FlagKey TutorialPassed{"TutorialPassed"};
inline constexpr FlagKey InitialCoins{"InitialCoins"};
inline constexpr FlagKey AdAvailable{"AdAvailable"};
inline constexpr IntKey AdditiveTutorial{"AdditiveTutorial", 0};
inline constexpr IntKey PlayerCoinsAmount{"PlayerCoinsAmount", 0};
inline constexpr IntKey PlayerGemsAmount{"PlayerGemsAmount", 0};
inline constexpr IntKey PlayerLevel{"PlayerLevel", 0};  // 0-based; shown + 1
inline constexpr IntKey PlayerXP{"PlayerXP", 0};        // total, never reset
inline constexpr IntKey TotalTimePlayed{"TotalTimePlayed", 0};
inline constexpr IntKey DebugMode{"DebugMode", 0};
inline constexpr StringKey CharacterName{"CharacterName", ""};
inline constexpr IntKey CharacterAvatar{"CharacterAvatar", 0};
inline constexpr IntKey SelectedCharacterSkin{"SelectedCharacterSkin", 0};
inline constexpr IntKey ShadowsQuality{"ShadowsQuality", 0};          // 0 high .. 3 off
inline constexpr IntKey GraphicsResolution{"GraphicsResolution", 0};  // 0 high .. 3 very low
inline constexpr IntKey Framerate{"Framerate", 0};                    // 0 = 120, 1 = 60, 2 = 30
// Graphics switches and the minimap store 0 for on.
inline constexpr IntKey PostProcessing{"PostProcessing", 0};
inline constexpr IntKey Bloom{"Bloom", 0};
inline constexpr IntKey FogQuality{"FogQuality", 0};
inline constexpr IntKey Aniso{"Aniso", 0};
inline constexpr IntKey Antialiasing{"Antialiasing", 0};
inline constexpr IntKey FirstGameLaunch{"FirstGameLaunch", 0};
inline constexpr FlagKey InitialFPScalculated{"InitialFPScalculated"};
inline constexpr FloatKey GeneralVolume{"GeneralVolume", 0.5f};
inline constexpr FloatKey MusicVolume{"MusicVolume", 0.4f};
inline constexpr IntKey ControlsType{"ControlsType", 0};  // 0 buttons, 1 tilt, 2 wheel
inline constexpr IntKey VibrationEnabled{"VibrationEnabled", 1};
inline constexpr FlagKey VibrationDefaultSet{"VibrationDefaultSet"};
inline constexpr IntKey Minimap{"Minimap", 0};  // 0 shown, 1 hidden

// --- player car (SaveCarState) ---
inline constexpr FloatKey SavedCarPositionX{"SavedCarPositionX", 0};
inline constexpr FloatKey SavedCarPositionY{"SavedCarPositionY", 0};
inline constexpr FloatKey SavedCarPositionZ{"SavedCarPositionZ", 0};
inline constexpr FloatKey SavedCarRotationX{"SavedCarRotationX", 0};
inline constexpr FloatKey SavedCarRotationY{"SavedCarRotationY", 0};
inline constexpr FloatKey SavedCarRotationZ{"SavedCarRotationZ", 0};
inline constexpr FloatKey FuelLevel{"FuelLevel", 0};
inline constexpr IntKey InGarage{"InGarage", 0};
// One key, two readers: the day-night clock starts at 450 s when it is
// absent, the cloud record carries 0.
inline constexpr std::string_view kGameTime = "GameTime";
inline constexpr FloatKey GameTimeOfDay{kGameTime, 450.0f};
inline constexpr FloatKey GameTimeInRecord{kGameTime, 0.0f};
inline constexpr IntKey CurrentCamera{"CurrentCamera", 0};  // 0 chase, 1 cabin, 2 cinematic
inline constexpr IntKey GameMoveCarHint{"GameMoveCarHint", 0};

// --- missions, events and world ---
// Also tested by presence in one tutorial step.
inline constexpr StringKey SerializedMissionsData{"SerializedMissionsData", ""};
inline constexpr IntKey MissionToActivate{"MissionToActivate", 0};
inline constexpr IntKeyFamily LastCheckPointOnMission{"LastCheckPointOnMission", "", 0};
inline constexpr IntKey MissionCar{"MissionCar", 0};
inline constexpr IntKey MissionCarId{"MissionCarId", 0};
inline constexpr IntKey HarborStatus{"HarborStatus", 0};
inline constexpr IntKey WaterDeliveryStatus{"WaterDeliveryStatus", 0};
inline constexpr IntKey RacingStatus{"RacingStatus", 0};
inline constexpr IntKey FarmerStatus{"FarmerStatus", 0};
inline constexpr IntKey CarServiceStatus{"CarServiceStatus", 0};
inline constexpr IntKey UFO_DLC_Unlocked{"UFO_DLC_Unlocked", 0};
inline constexpr IntKey VinnieUnlocked{"VinnieUnlocked", 0};
inline constexpr IntKey ChristmasPresentsDelivered{"ChristmasPresentsDelivered", 0};
inline constexpr IntKey PursuitCount{"PursuitCount", 0};
inline constexpr IntKeyFamily Treasure{"Treasure", "", 0};
inline constexpr IntKey TotalTreasures{"TotalTreasures", 0};
// Special objects use their own name as the prefix: IndexedKey(name, index).
inline constexpr FloatKey MapScale{"MapScale", 0.85f};
inline constexpr IntKey levelID{"levelID", 0};
inline constexpr IntKey MaxLevelReached{"MaxLevelReached", 0};
inline constexpr IntKey FirstHintShown{"FirstHintShown", 0};
inline constexpr IntKey SecondHintShown{"SecondHintShown", 0};
inline constexpr IntKey ThirdHintShown{"ThirdHintShown", 0};
inline constexpr IntKey Tasks_Trophies{"Tasks_Trophies", 0};

// --- car ownership (index = car index unless said) ---
inline constexpr IntKey SelectedCar{"SelectedCar", 0};
inline constexpr IntKeyFamily PurchasedCar{"PurchasedCar", "", 0};
inline constexpr IntKeyFamily EngineUpgrade1{"EngineUpgrade1", "", 0};
inline constexpr IntKeyFamily EngineUpgrade2{"EngineUpgrade2", "", 0};
inline constexpr IntKeyFamily EngineUpgrade3{"EngineUpgrade3", "", 0};
inline constexpr IntKeyFamily WheelUpgrade1{"WheelUpgrade1", "", 0};
inline constexpr IntKeyFamily WheelUpgrade2{"WheelUpgrade2", "", 0};
inline constexpr IntKeyFamily WheelUpgrade3{"WheelUpgrade3", "", 0};
inline constexpr FloatKeyFamily CarEngineMaxPowerModificator{"Car", "EngineMaxPowerModificator", 0};
inline constexpr FloatKeyFamily CarWheelSizeModificator{"Car", "WheelSizeModificator", 0};
inline constexpr IntKeyFamily CarDrivetrain{"Car", "Drivetrain", 0};  // 0 all, 1 front, 2 rear
inline constexpr IntKeyFamily CarAbs{"Car", "Abs", 1};
inline constexpr IntKeyFamily CarEsp{"Car", "Esp", 1};
inline constexpr IntKeyFamily CarTcs{"Car", "Tcs", 1};
inline constexpr IntKeyFamily RimsStatus{"RimsStatus", "", 0};                    // by rim index
inline constexpr IntKeyFamily SteeringWheelStatus{"SteeringWheelStatus", "", 0};  // by wheel index
inline constexpr IntKeyFamily SelectedRims{"SelectedRims", "", 0};
inline constexpr IntKeyFamily SelectedSteeringWheel{"SelectedSteeringWheel", "", 0};
// Colours: channel letter, then the car index. Body, rims and tint are read
// only when they exist; headlights and arrows have reader defaults.
inline constexpr FloatKeyFamily CarColorR{"CarColorR", "", 0};
inline constexpr FloatKeyFamily CarColorG{"CarColorG", "", 0};
inline constexpr FloatKeyFamily CarColorB{"CarColorB", "", 0};
inline constexpr FloatKeyFamily RimsColorR{"RimsColorR", "", 0};
inline constexpr FloatKeyFamily RimsColorG{"RimsColorG", "", 0};
inline constexpr FloatKeyFamily RimsColorB{"RimsColorB", "", 0};
inline constexpr FloatKeyFamily TintColorR{"TintColorR", "", 0};
inline constexpr FloatKeyFamily TintColorG{"TintColorG", "", 0};
inline constexpr FloatKeyFamily TintColorB{"TintColorB", "", 0};
inline constexpr FloatKeyFamily HeadlightColorR{"HeadlightColorR", "", 0.98f};
inline constexpr FloatKeyFamily HeadlightColorG{"HeadlightColorG", "", 1.0f};
inline constexpr FloatKeyFamily HeadlightColorB{"HeadlightColorB", "", 0.3f};
inline constexpr FloatKeyFamily ArrowsColorR{"ArrowsColorR", "", 1.0f};
inline constexpr FloatKeyFamily ArrowsColorG{"ArrowsColorG", "", 0.0f};
inline constexpr FloatKeyFamily ArrowsColorB{"ArrowsColorB", "", 0.0f};
inline constexpr IntKeyFamily PurchasedToy{"PurchasedToy", "", 0};  // by toy index
// By cabin slot; absent when the slot is empty.
inline constexpr IntKeyFamily SelectedInteriorToySlot{"SelectedInteriorToySlot", "", 0};
inline constexpr IntKey ToyTutorial{"ToyTutorial", 0};
inline constexpr IntKey GarageTutorialWasShown{"GarageTutorialWasShown", 0};
inline constexpr FlagKey GasStationPassed{"GasStationPassed"};
inline constexpr IntKey FuelAdditive{"FuelAdditive", 0};
inline constexpr IntKey EngineAdditive{"EngineAdditive", 0};
inline constexpr IntKey FuelAdditiveEndTime{"FuelAdditiveEndTime", 0};      // played seconds
inline constexpr IntKey EngineAdditiveEndTime{"EngineAdditiveEndTime", 0};  // played seconds

// --- persistence and services ---
inline constexpr FlagKey FirstOpen{"FirstOpen"};
inline constexpr IntKey RefusedAuthentication{"RefusedAuthentication", 0};
inline constexpr IntKey FirstStart{"FirstStart", 0};
inline constexpr IntKey OldPlayer{"OldPlayer", 0};
inline constexpr FlagKey GameRated{"GameRated"};
inline constexpr StringKey review_last_attempt_utc{"review_last_attempt_utc", ""};
inline constexpr FlagKey OptOutRequested{"OptOutRequested"};

}  // namespace keys
}  // namespace offroad
