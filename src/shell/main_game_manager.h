/*
 * Serves as a shared meeting point: other code finds the current instance through obj, then reads
 * its panel references or calls its methods. Visit ties member names to strings, which lets the
 * references be filled and many of the methods be called by name. The statics last across scene
 * loads within a run, while the other fields start anew with each instance. Lasting progress is
 * kept in stored keys and not in these fields. Padlocks, rewarded buttons and mission state depend
 * on one another, so a change to one is followed by the matching refresh call.
 */
#pragma once
// The open world's conductor: the scene's start-up, the start screen or the
// resumed game, a new player's tutorial and first-run grant, the eight HUD
// padlocks, pause and resume, and the way to the loading screen. It also holds
// the HUD panels that the rest of the game reaches through its singleton.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
// Forward declarations are enough because the fields hold Ref handles; code that uses the objects
// behind them includes the full headers.
class GameObject;
class Transform;
class Button;
class Slider;
class Text;
}  // namespace eng

namespace offroad {

class MainMenu;
class LoadScene;
class LevelUp;
class MissionInfo;
class MissionCompleted;
// GetMissionsData returns this type by value, which a declaration allows here; a caller needs the
// full definition.
struct MissionsData;
class MapMarkerSystem;
class MinimapElementButton;

// The latest instance to run Awake is the current one, since Awake points obj at itself without
// asking about an earlier one.
class MainGameManager : public eng::Behaviour {
 public:
  // Set in Awake and null before that, so callers test it before use, as LoadScene does.
  static inline eng::Ref<MainGameManager> obj;
  // Play was pressed in this run; later loads of the scene skip the start
  // screen. Cleared only by the cloud version gate.
  static inline bool gameWasStarted = false;
  // A new player's tutorial runs.
  static inline bool tutorial = false;

  // Written by Start and read by InitializeGame, so that the launch is not repeated when Play is
  // pressed.
  bool alreadyInitiated = false;  // the world was resumed behind the start screen
  bool bigMap = false;            // the full-screen map is open: StartTime waits
  bool movingToShop = false;
  bool dontPaint = false;
  eng::Ref<eng::GameObject> spawnedCar;
  // The first car purchase destroys this object and clears the reference.
  eng::Ref<eng::GameObject> spawnedCharacter;

  // Start screen and loading.
  eng::Ref<MainMenu> mainMenuPanel;
  // Restart sets its flags and then shows it; when it is empty, Restart logs a warning and the
  // scene stays.
  eng::Ref<LoadScene> loadingMenu;

  // HUD.
  eng::Ref<eng::Button> carSettingsButton;
  // Made transparent by Awake for a player who starts over, and hidden by InitializeGame when the
  // intro begins.
  eng::Ref<eng::GameObject> topBar;
  // InitializeGame shows it on the intro path; the resume path leaves it as it is.
  eng::Ref<eng::GameObject> menuButton;
  // Hidden while the intro starts. A resumed player gets it when the stored Minimap value is 0 and
  // the car is at no venue.
  eng::Ref<eng::GameObject> map;
  // Shown when a progressed player's world is launched, not on the intro path.
  eng::Ref<eng::GameObject> openBigMapButton;
  eng::Ref<eng::GameObject> mapButton;
  eng::Ref<eng::GameObject> closeMapButton;
  eng::Ref<eng::GameObject> moveMapButton;
  eng::Ref<eng::Button> mapZoomInButton;
  eng::Ref<eng::Button> mapZoomOutButton;
  // Chosen at run time and left out of Visit, so it cannot be filled by name.
  eng::Ref<MinimapElementButton> minimapElementButton;  // the marker selected on the big map
  eng::Ref<eng::GameObject> teleportToSelectedPointButton;
  eng::Ref<eng::GameObject> enableNavigationButton;
  eng::Ref<eng::GameObject> disableNavigationButton;
  eng::Ref<MapMarkerSystem> mapMarkerSystem;
  // Shown by the tutorial's first car purchase.
  eng::Ref<eng::GameObject> newTask;
  // Needs a loaded rewarded ad, permission to show ads and a hidden coins padlock. None of these
  // updates the button by itself, so UpdateRewardedCurrencyButtons has to run after a change.
  eng::Ref<eng::GameObject> rewardedCoinsButton;
  // Follows the same rule as the coins button, but with the gems padlock.
  eng::Ref<eng::GameObject> rewardedGemsButton;
  eng::Ref<eng::GameObject> adShowingBlockPanel;
  eng::Ref<eng::GameObject> proAdAfterInterstitial;  // the promotion panel the interstitial rules show
  eng::Ref<eng::GameObject> rateProButton;

  // The eight padlocks, in this order everywhere.
  eng::Ref<eng::GameObject> userButtonLocker;
  // The user, car settings and shop padlocks act alike: shown in a test drive and during missions
  // 0 to 2, and hidden once none of these applies.
  eng::Ref<eng::GameObject> carSettingsButtonLocker;
  // Shown only during mission 0, since a test drive and the later steps leave fuel open.
  eng::Ref<eng::GameObject> fuelLocker;
  // The coins and gems padlocks are also read back: while one is shown, its rewarded button stays
  // hidden. CheckLocker shows both in a test drive and neither during missions 0 to 2.
  eng::Ref<eng::GameObject> coinsLocker;
  eng::Ref<eng::GameObject> gemsLocker;
  // Shown in a test drive and during mission 0, and opened from mission 1 on.
  eng::Ref<eng::GameObject> tasksButtonLocker;
  // Shown during missions 0 and 1, and opened by mission 2; a test drive leaves the map open.
  eng::Ref<eng::GameObject> mapButtonLocker;
  eng::Ref<eng::GameObject> shopButtonLocker;

  // Tutorial panels.
  eng::Ref<eng::GameObject> introTutorialPanel0;
  // Follows the first car purchase, together with the new-task notice and the pop-up sound.
  eng::Ref<eng::GameObject> introTutorialPanel1;
  eng::Ref<eng::GameObject> introTutorialPanel2;
  // Shown by CheckIfFirstTask while mission 1 is active.
  eng::Ref<eng::GameObject> introTutorialPanel3;
  eng::Ref<eng::GameObject> introTutorialPanel4;
  eng::Ref<eng::GameObject> introTutorialPanel5;
  eng::Ref<eng::GameObject> introTutorialPanel6;
  eng::Ref<eng::GameObject> introTutorialPanel6Additional;
  // Closing it through CloseMoveCarHintTutorial also sets the time scale back to 1.
  eng::Ref<eng::GameObject> moveCarHintTutorialPanel;
  eng::Ref<eng::GameObject> stopCarTutorialPanel;
  eng::Ref<eng::GameObject> laundryTutorialPanel0;
  eng::Ref<eng::GameObject> laundryTutorialPanel;
  eng::Ref<eng::GameObject> changeCarTutorialPanel;
  eng::Ref<eng::GameObject> toyTutorialPanel0;
  eng::Ref<eng::GameObject> additiveTutorialPanel0;
  // Shown along with introTutorialPanel3, to lead the player to the gas station.
  eng::Ref<eng::GameObject> arrowsFromCarShopToGasStation;

  // Mission and story panels.
  eng::Ref<MissionInfo> missionInfoPanel;
  eng::Ref<MissionCompleted> missionCompletedPanel;
  eng::Ref<LevelUp> levelUpPanel;
  eng::Ref<eng::GameObject> missionProgressPanel;
  eng::Ref<eng::GameObject> specialObjectNotificationPanel;
  eng::Ref<eng::GameObject> toyReceivedPanel;
  // Closed through CloseMissionPanel, which also decides whether the driving controls return.
  eng::Ref<eng::GameObject> missionPanel;
  eng::Ref<eng::GameObject> cutscene1;
  eng::Ref<eng::GameObject> cutscene2;
  eng::Ref<eng::GameObject> cutscene3;
  eng::Ref<eng::GameObject> cutscene4;
  eng::Ref<eng::GameObject> cutscene1Tutorial;
  eng::Ref<eng::GameObject> cutscene2Tutorial;
  eng::Ref<eng::GameObject> cutscene3Tutorial;
  eng::Ref<eng::GameObject> scientistTutorial;
  eng::Ref<eng::GameObject> scientist2Tutorial;
  eng::Ref<eng::GameObject> agentTutorial;
  eng::Ref<eng::GameObject> vinnieTutorial;
  eng::Ref<eng::GameObject> fillTankPanel;
  eng::Ref<eng::GameObject> emptyTankPanel;
  eng::Ref<eng::GameObject> brokenCarPanel;

  // Venues.
  eng::Ref<eng::GameObject> gasStationPanel;
  eng::Ref<eng::GameObject> gasStationMenu;
  eng::Ref<eng::GameObject> buttonGasStation;
  eng::Ref<eng::GameObject> shopCharacter;
  eng::Ref<eng::GameObject> carShopPanel;
  eng::Ref<eng::GameObject> carShopCloseButton;
  eng::Ref<eng::GameObject> enterShopMenu;
  eng::Ref<eng::GameObject> garageNotAvailableDisclaimer;
  eng::Ref<eng::GameObject> carShopNotAvailableDisclaimer;
  eng::Ref<eng::GameObject> purchaseNeededCurrencyPanel;
  eng::Ref<eng::GameObject> carServiceMenu;
  // Shown as a group when the world is launched with a stored MissionCar of 0, at the moment the
  // car service door opens.
  std::vector<eng::Ref<eng::GameObject>> carServiceObjects;
  std::vector<eng::Ref<eng::Text>> wheelUpgradesPrices;
  std::vector<eng::Ref<eng::Button>> wheelUpgradesButtons;
  std::vector<eng::Ref<eng::Text>> engineUpgradesPrices;
  std::vector<eng::Ref<eng::Button>> engineUpgradesButtons;
  eng::Ref<eng::Slider> enginePowerSlider;
  bool tweeningSlider = false;  // the power bar is being eased to the new power
  eng::Ref<eng::Transform> garageScrollViewContent;
  std::vector<eng::Ref<eng::GameObject>> garageObjects;
  eng::Ref<eng::GameObject> garageMenu;
  eng::Ref<eng::GameObject> garageCarButtonTemplate;
  eng::Ref<eng::GameObject> garageTutorial;
  eng::Ref<eng::GameObject> garageOffroadLevel1;
  eng::Ref<eng::GameObject> garageOffroadLevel2;
  eng::Ref<eng::GameObject> garageOffroadLevel3;
  eng::Ref<eng::GameObject> garageEnginePower1;
  eng::Ref<eng::GameObject> garageEnginePower2;
  eng::Ref<eng::GameObject> garageEnginePower3;
  eng::Ref<eng::GameObject> garageFuelConsumption1;
  eng::Ref<eng::GameObject> garageFuelConsumption2;
  eng::Ref<eng::GameObject> garageFuelConsumption3;
  eng::Ref<eng::GameObject> garageFuelTank1;
  eng::Ref<eng::GameObject> garageFuelTank2;
  eng::Ref<eng::GameObject> garageFuelTank3;
  eng::Ref<eng::GameObject> garageNumberOfBoxes1;
  eng::Ref<eng::GameObject> garageNumberOfBoxes2;
  eng::Ref<eng::GameObject> garageNumberOfBoxes3;
  eng::Ref<eng::GameObject> garageNumberOfBoxes4;

  // The four mixer levels in decibels (0 audible, -80 silent), on the sound
  // controller's mixers; reads give 0 when the mixer is absent.
  float BirdsVolumeParameter() const;
  // A write to an absent mixer is dropped, so a read after it gives 0 and not the value passed in.
  void SetBirdsVolumeParameter(float db);
  float Idle2VolumeParameter() const;
  void SetIdle2VolumeParameter(float db);
  float SurfaceNoiceVolumeParameter() const;
  void SetSurfaceNoiceVolumeParameter(float db);
  float UISFX() const;
  void SetUISFX(float db);
  // All four at once, and the regional ambience with them.
  void SetMixerProperties(float db);
  // Does nothing without a sound controller, and skips unset entries in its list.
  void SetRegionSourcesEnabled(bool enabled);

  // May erase the stored preferences: a player with neither progress key set loses everything but
  // the privacy opt-out. Code that caches a key before this runs can hold a value that no longer
  // exists.
  void Awake() override;
  // Relies on Awake for the singleton and for the wiped or kept store that its progress test
  // reads.
  void Start() override;

  // Marks the run as started, hides the menu and resumes the world or begins the intro.
  // ReturnToDriving does nothing until this has been called.
  void InitializeGame();
  // Spawns the car and reloads the stored missions, so a second call in the same scene would
  // repeat both; alreadyInitiated guards against that.
  void TutorialPassedLaunch();
  // Works the padlocks out afresh from the test drive and the active missions, so it has to be
  // called after either changes.
  void CheckLocker();
  // Passes one value to the eight padlocks; EndTutorial uses false to open the whole HUD.
  void SwitchLockers(bool all);
  // True shows a padlock, which means locked. Eight neighbouring bools give the compiler no way to
  // catch a swapped pair, so a call must follow the field order exactly.
  void SwitchLockers(bool user, bool carSettings, bool fuel, bool coins, bool gems, bool tasks, bool map, bool shop);
  // Leaves fuel and the map open and locks the other six.
  void ApplyTestDriveLockers();
  // Safe to repeat, since it derives both buttons from the current state and keeps nothing itself.
  void UpdateRewardedCurrencyButtons();
  // Stores the passed state, opens the padlocks and shows the shop entrance; the request to
  // synchronize and the review prompt are skipped when their controllers are absent.
  void EndTutorial();
  void AdAvailable();
  void EndAdditiveTutorial();
  // Does nothing unless mission 1 is active.
  void CheckIfFirstTask();
  void CloseChangeCarTutorialPanel();
  void CloseMoveCarHintTutorial();
  // Also hides the current engine sound, which StartTime shows again, so the two belong together.
  void StopTime();
  void StartTime();
  void CheckAndLaunchTimedInterstitial();
  // Only shows the loading screen; the scene changes later, when that screen's LoadSceneNow is
  // called.
  void Restart();
  // Looks the level template up by its resource path; a missing one is logged and nothing is
  // created.
  void SpawnLevel();

  // The stored mission state ("SerializedMissionsData").
  MissionsData GetMissionsData();
  // Applies the record to the missions controller and refreshes the start points, but does not
  // write it to the store.
  void SetMissionsData(const MissionsData& data);
  // Takes the state from the missions controller at the time of the call, so changes to the
  // missions have to be made first.
  void SaveMissionsData();
  // Leaves the scene's own mission table in place when the key is empty or cannot be decoded.
  void LoadMissionsData();
  // After every car purchase; the tutorial's first purchase moves it on.
  void BuyCar();
  // The big map hides the accept panel and restores it.
  void HideMissionInfo();
  // Restores full opacity and input on the panel's CanvasGroup; without that component it has no
  // effect.
  void UnhideMissionInfo();
  // Leaves the controls as they are while the car is at a venue or being moved, or while the gas
  // station's panel is shown.
  void CloseMissionPanel();

  // The map (main_game_manager_map.cpp): the corner minimap and the big map.
  static constexpr float kMapZoomStep = 0.15f;
  static constexpr float kDefaultMapScale = 0.85f;
  static constexpr int kTeleportGems = 5;
  void OpenMap();
  void CloseMap();
  void CloseMapTutorial();
  // 0: one button step; any other value: a pinch increment.
  void MapZoomIn(float value);
  void MapZoomOut(float value);
  // Takes a pointer and has no entry in Visit, so it is called from code and not by name.
  void ShowNavigationPopupOnMap(MinimapElementButton* elementButton);
  void HidePopupsOnMap();
  void EnableNavigation();
  void DisableNavigation();
  void TeleportToSelectedPointByGems();
  void TeleportToSelectedPointByAd();

  template <class V>
  void Visit(V& v) {
    // The strings are the names the outside knows these members by. Renaming a member while
    // keeping its string leaves those names intact; changing the string breaks whatever still uses
    // the old one.
    v.field("alreadyInitiated", alreadyInitiated);
    v.field("bigMap", bigMap);
    v.field("movingToShop", movingToShop);
    v.field("dontPaint", dontPaint);
    v.field("spawnedCar", spawnedCar);
    v.field("spawnedCharacter", spawnedCharacter);

    // Start screen and loading.
    v.field("mainMenuPanel", mainMenuPanel);
    v.field("loadingMenu", loadingMenu);

    // HUD.
    v.field("carSettingsButton", carSettingsButton);
    v.field("topBar", topBar);
    v.field("menuButton", menuButton);
    v.field("map", map);
    v.field("openBigMapButton", openBigMapButton);
    v.field("mapButton", mapButton);
    v.field("closeMapButton", closeMapButton);
    v.field("moveMapButton", moveMapButton);
    v.field("mapZoomInButton", mapZoomInButton);
    v.field("mapZoomOutButton", mapZoomOutButton);
    v.field("teleportToSelectedPointButton", teleportToSelectedPointButton);
    v.field("enableNavigationButton", enableNavigationButton);
    v.field("disableNavigationButton", disableNavigationButton);
    v.field("mapMarkerSystem", mapMarkerSystem);
    v.field("newTask", newTask);
    v.field("rewardedCoinsButton", rewardedCoinsButton);
    v.field("rewardedGemsButton", rewardedGemsButton);
    v.field("adShowingBlockPanel", adShowingBlockPanel);
    v.field("proAdAfterInterstitial", proAdAfterInterstitial);
    v.field("rateProButton", rateProButton);

    // The eight padlocks, in this order everywhere.
    v.field("userButtonLocker", userButtonLocker);
    // Each padlock is bound by its own name, so the order here does not affect the binding; the
    // positional arguments of SwitchLockers are where order counts.
    v.field("carSettingsButtonLocker", carSettingsButtonLocker);
    v.field("fuelLocker", fuelLocker);
    v.field("coinsLocker", coinsLocker);
    v.field("gemsLocker", gemsLocker);
    v.field("tasksButtonLocker", tasksButtonLocker);
    v.field("mapButtonLocker", mapButtonLocker);
    v.field("shopButtonLocker", shopButtonLocker);

    // Tutorial panels.
    v.field("introTutorialPanel0", introTutorialPanel0);
    v.field("introTutorialPanel1", introTutorialPanel1);
    v.field("introTutorialPanel2", introTutorialPanel2);
    v.field("introTutorialPanel3", introTutorialPanel3);
    v.field("introTutorialPanel4", introTutorialPanel4);
    v.field("introTutorialPanel5", introTutorialPanel5);
    v.field("introTutorialPanel6", introTutorialPanel6);
    v.field("introTutorialPanel6Additional", introTutorialPanel6Additional);
    v.field("moveCarHintTutorialPanel", moveCarHintTutorialPanel);
    v.field("stopCarTutorialPanel", stopCarTutorialPanel);
    v.field("laundryTutorialPanel0", laundryTutorialPanel0);
    v.field("laundryTutorialPanel", laundryTutorialPanel);
    v.field("changeCarTutorialPanel", changeCarTutorialPanel);
    v.field("toyTutorialPanel0", toyTutorialPanel0);
    v.field("additiveTutorialPanel0", additiveTutorialPanel0);
    v.field("arrowsFromCarShopToGasStation", arrowsFromCarShopToGasStation);

    // Mission and story panels.
    v.field("missionInfoPanel", missionInfoPanel);
    v.field("missionCompletedPanel", missionCompletedPanel);
    v.field("levelUpPanel", levelUpPanel);
    v.field("missionProgressPanel", missionProgressPanel);
    v.field("specialObjectNotificationPanel", specialObjectNotificationPanel);
    v.field("toyReceivedPanel", toyReceivedPanel);
    v.field("missionPanel", missionPanel);
    v.field("cutscene1", cutscene1);
    v.field("cutscene2", cutscene2);
    v.field("cutscene3", cutscene3);
    v.field("cutscene4", cutscene4);
    v.field("cutscene1Tutorial", cutscene1Tutorial);
    v.field("cutscene2Tutorial", cutscene2Tutorial);
    v.field("cutscene3Tutorial", cutscene3Tutorial);
    v.field("scientistTutorial", scientistTutorial);
    v.field("scientist2Tutorial", scientist2Tutorial);
    v.field("agentTutorial", agentTutorial);
    v.field("vinnieTutorial", vinnieTutorial);
    v.field("fillTankPanel", fillTankPanel);
    v.field("emptyTankPanel", emptyTankPanel);
    v.field("brokenCarPanel", brokenCarPanel);

    // Venues.
    v.field("gasStationPanel", gasStationPanel);
    v.field("gasStationMenu", gasStationMenu);
    v.field("buttonGasStation", buttonGasStation);
    v.field("shopCharacter", shopCharacter);
    v.field("carShopPanel", carShopPanel);
    v.field("carShopCloseButton", carShopCloseButton);
    v.field("enterShopMenu", enterShopMenu);
    v.field("garageNotAvailableDisclaimer", garageNotAvailableDisclaimer);
    v.field("carShopNotAvailableDisclaimer", carShopNotAvailableDisclaimer);
    v.field("purchaseNeededCurrencyPanel", purchaseNeededCurrencyPanel);
    v.field("carServiceMenu", carServiceMenu);
    // The visitor's field call has to accept vectors of references as well as single references
    // and plain bools.
    v.field("carServiceObjects", carServiceObjects);
    v.field("wheelUpgradesPrices", wheelUpgradesPrices);
    v.field("wheelUpgradesButtons", wheelUpgradesButtons);
    v.field("engineUpgradesPrices", engineUpgradesPrices);
    v.field("engineUpgradesButtons", engineUpgradesButtons);
    v.field("enginePowerSlider", enginePowerSlider);
    v.field("tweeningSlider", tweeningSlider);
    v.field("garageScrollViewContent", garageScrollViewContent);
    v.field("garageObjects", garageObjects);
    v.field("garageMenu", garageMenu);
    v.field("garageCarButtonTemplate", garageCarButtonTemplate);
    v.field("garageTutorial", garageTutorial);
    v.field("garageOffroadLevel1", garageOffroadLevel1);
    v.field("garageOffroadLevel2", garageOffroadLevel2);
    v.field("garageOffroadLevel3", garageOffroadLevel3);
    v.field("garageEnginePower1", garageEnginePower1);
    v.field("garageEnginePower2", garageEnginePower2);
    v.field("garageEnginePower3", garageEnginePower3);
    v.field("garageFuelConsumption1", garageFuelConsumption1);
    v.field("garageFuelConsumption2", garageFuelConsumption2);
    v.field("garageFuelConsumption3", garageFuelConsumption3);
    v.field("garageFuelTank1", garageFuelTank1);
    v.field("garageFuelTank2", garageFuelTank2);
    v.field("garageFuelTank3", garageFuelTank3);
    v.field("garageNumberOfBoxes1", garageNumberOfBoxes1);
    v.field("garageNumberOfBoxes2", garageNumberOfBoxes2);
    v.field("garageNumberOfBoxes3", garageNumberOfBoxes3);
    v.field("garageNumberOfBoxes4", garageNumberOfBoxes4);

    // From here the visitor receives member function pointers, so each listed method can be
    // reached by its string. A public method without an entry can be called from code only.
    v.method("InitializeGame", &MainGameManager::InitializeGame);
    v.method("TutorialPassedLaunch", &MainGameManager::TutorialPassedLaunch);
    v.method("CheckLocker", &MainGameManager::CheckLocker);
    // The name alone is ambiguous between the two overloads, so the cast selects the one-bool
    // form; the eight-bool form has no entry.
    v.method("SwitchLockers", static_cast<void (MainGameManager::*)(bool)>(&MainGameManager::SwitchLockers));
    v.method("ApplyTestDriveLockers", &MainGameManager::ApplyTestDriveLockers);
    v.method("UpdateRewardedCurrencyButtons", &MainGameManager::UpdateRewardedCurrencyButtons);
    v.method("EndTutorial", &MainGameManager::EndTutorial);
    v.method("AdAvailable", &MainGameManager::AdAvailable);
    v.method("EndAdditiveTutorial", &MainGameManager::EndAdditiveTutorial);
    v.method("CheckIfFirstTask", &MainGameManager::CheckIfFirstTask);
    v.method("CloseChangeCarTutorialPanel", &MainGameManager::CloseChangeCarTutorialPanel);
    v.method("CloseMoveCarHintTutorial", &MainGameManager::CloseMoveCarHintTutorial);
    v.method("StopTime", &MainGameManager::StopTime);
    v.method("StartTime", &MainGameManager::StartTime);
    v.method("CheckAndLaunchTimedInterstitial", &MainGameManager::CheckAndLaunchTimedInterstitial);
    v.method("Restart", &MainGameManager::Restart);
    v.method("SpawnLevel", &MainGameManager::SpawnLevel);
    // Saving and loading work without arguments or results and are bound here, while the pair that
    // carries a MissionsData value is not.
    v.method("SaveMissionsData", &MainGameManager::SaveMissionsData);
    v.method("LoadMissionsData", &MainGameManager::LoadMissionsData);
    v.method("BuyCar", &MainGameManager::BuyCar);
    v.method("HideMissionInfo", &MainGameManager::HideMissionInfo);
    v.method("UnhideMissionInfo", &MainGameManager::UnhideMissionInfo);
    v.method("CloseMissionPanel", &MainGameManager::CloseMissionPanel);
    // This and ReturnToDriving form a pair: what opens over the controls calls the first, and its
    // closing calls the second.
    v.method("HideDrivingControls", &MainGameManager::HideDrivingControls);
    v.method("ReturnToDriving", &MainGameManager::ReturnToDriving);
    v.method("OpenMap", &MainGameManager::OpenMap);
    v.method("CloseMap", &MainGameManager::CloseMap);
    v.method("CloseMapTutorial", &MainGameManager::CloseMapTutorial);
    // The zoom methods take a float, so the visitor must also accept methods with an argument.
    v.method("MapZoomIn", &MainGameManager::MapZoomIn);
    v.method("MapZoomOut", &MainGameManager::MapZoomOut);
    v.method("HidePopupsOnMap", &MainGameManager::HidePopupsOnMap);
    v.method("EnableNavigation", &MainGameManager::EnableNavigation);
    v.method("DisableNavigation", &MainGameManager::DisableNavigation);
    v.method("TeleportToSelectedPointByGems", &MainGameManager::TeleportToSelectedPointByGems);
    v.method("TeleportToSelectedPointByAd", &MainGameManager::TeleportToSelectedPointByAd);
  }
  // The task list's button: the list covers the driving controls while open.
  void HideDrivingControls();
  // The car stands in the shop, the garage or the car service.
  bool IsCarAtVenue() const;
  // A menu closes: once the game runs, the driving controls come back unless
  // the car stands at a venue, is being moved or waits at the gas station's
  // panel.
  void ReturnToDriving();

 private:
  // Shows the controls without any test, which is why it is private; outside code goes through
  // ReturnToDriving and its conditions.
  void ShowDrivingControls();
};

}  // namespace offroad
