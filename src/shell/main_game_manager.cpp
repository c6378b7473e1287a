/*
 * Brings the scene up in two stages: Awake sets the singleton and decides whether a tutorial is
 * due, then Start either enters the game at once or shows the menu with the mixers muted and
 * leaves InitializeGame to be called later. The stored keys TutorialPassed and GasStationPassed
 * choose between resuming the world and starting the intro. Mission state travels from the
 * missions controller through serialization and Base64 into one stored key, and back the same way.
 * Other controllers are reached through their singletons and tested for null, so a scene without
 * one skips that step.
 */
#include "shell/main_game_manager.h"

#include "ownership/ownership_rules.h"
#include "platform/audio/audio.h"
#include "platform/anim/animator.h"
#include "platform/core/reflect_json.h"
#include "platform/core/routine.h"
#include "platform/core/statics.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/math/random.h"
#include "platform/services/analytics.h"
#include "platform/services/haptics.h"
#include "platform/store/player_prefs.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "shell/coins_controller.h"
#include "services/ads_manager.h"
#include "ownership/car_service_controller.h"
#include "ownership/fuel_controller.h"
#include "player_car/vehicle_reset.h"
#include "player_car/game_ui_manager.h"
#include "services/in_app_review_controller.h"
#include "world/map_marker.h"
#include "world/map_marker_system.h"
#include "world/minimap_element_button.h"
#include "missions/mission_links.h"
#include "missions/mission_completed.h"
#include "missions/mission_info.h"
#include "missions/mission_panels.h"
#include "missions/missions_controller.h"
#include "persistence/base64.h"
#include "persistence/save_record.h"
#include "persistence/serialization.h"
#include "player_car/vehicle_upgrade_and_setup.h"
#include "ownership/shop_controller.h"
#include "shell/sound_controller.h"
#include "player_car/spawn_car.h"
#include "cloud/synchronization_manager.h"
#include "ownership/test_drive_controller.h"
#include "world/traffic_component.h"
#include "shell/user_panel.h"
#include "player_car/vehicle_upgrade_and_setup.h"
#include "shell/content_manager.h"
#include "shell/gems_controller.h"
#include "shell/core/keys.h"
#include "shell/level_up.h"
#include "shell/load_scene.h"
#include "shell/main_menu.h"
#include "shell/player_level_controller.h"
#include "shell/core/saturating.h"
#include "shell/core/show.h"
#include "shell/core/ui_access.h"

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(MainGameManager);
// These statics belong to the class and not to a scene's instance, so destroying the component
// would not clear them.
ENG_STATIC_RESET([] {
  MainGameManager::obj = nullptr;
  MainGameManager::gameWasStarted = false;
  MainGameManager::tutorial = false;
});

namespace {
// The coin and gem grants are given together, once, by InitializeGame under the InitialCoins key.
constexpr int kInitialCoins = 10500;
constexpr int kInitialGems = 10;
constexpr int kTutorialTrafficVehicles = 10;

// Undoes the silence set in Awake once the frame has ended. The stored volume is read after the
// wait, so it is the value left by any wipe Awake made.
Routine RestoreListenerVolume() {
  co_await EndOfFrame();
  AudioListener::volume = keys::GeneralVolume.Get();
}

// Either milestone counts: a player past the first refuel but not the whole tutorial resumes the
// world instead of seeing the intro again.
bool Progressed() { return keys::TutorialPassed.IsSet() || keys::GasStationPassed.IsSet(); }

// Gives false without a controller, so after a true result the caller may use
// MissionsController::obj directly.
bool MissionActive(int id) { return MissionsController::obj && MissionsController::obj->IsMissionActive(id); }

// The pointer to member lets one lookup serve each mixer of the sound controller. The result is a
// borrowed pointer, null when the controller or that mixer is absent.
AudioMixer* Mixer(std::shared_ptr<AudioMixer> SoundController::*which) {
  SoundController* s = SoundController::obj.get();
  return s ? (s->*which).get() : nullptr;
}
float ReadMixer(std::shared_ptr<AudioMixer> SoundController::*which, const char* param) {
  float v = 0;
  if (AudioMixer* m = Mixer(which)) m->GetFloat(param, v);
  return v;
}
void WriteMixer(std::shared_ptr<AudioMixer> SoundController::*which, const char* param, float db) {
  if (AudioMixer* m = Mixer(which)) m->SetFloat(param, db);
}
}  // namespace

// --- mixer levels ---

float MainGameManager::BirdsVolumeParameter() const { return ReadMixer(&SoundController::birdsMixer, "MasterVolume"); }
void MainGameManager::SetBirdsVolumeParameter(float db) { WriteMixer(&SoundController::birdsMixer, "MasterVolume", db); }
float MainGameManager::Idle2VolumeParameter() const { return ReadMixer(&SoundController::carEngineIdle2, "Idle2Volume"); }
void MainGameManager::SetIdle2VolumeParameter(float db) { WriteMixer(&SoundController::carEngineIdle2, "Idle2Volume", db); }
float MainGameManager::SurfaceNoiceVolumeParameter() const {
  return ReadMixer(&SoundController::surfaceNoise, "surfacevolume");
}
void MainGameManager::SetSurfaceNoiceVolumeParameter(float db) {
  WriteMixer(&SoundController::surfaceNoise, "surfacevolume", db);
}
float MainGameManager::UISFX() const { return ReadMixer(&SoundController::uISfx, "attenuation"); }
void MainGameManager::SetUISFX(float db) { WriteMixer(&SoundController::uISfx, "attenuation", db); }

// Leaves the regional sources alone, so Start pairs each call with SetRegionSourcesEnabled.
void MainGameManager::SetMixerProperties(float db) {
  SetBirdsVolumeParameter(db);
  SetIdle2VolumeParameter(db);
  SetSurfaceNoiceVolumeParameter(db);
  SetUISFX(db);
}

void MainGameManager::SetRegionSourcesEnabled(bool enabled) {
  if (!SoundController::obj) return;
  for (auto& s : SoundController::obj->regionSources)
    if (s) s->SetEnabled(enabled);
}

// --- start-up ---

void MainGameManager::Awake() {
  AudioListener::volume = 0;
  StartRoutine(RestoreListenerVolume());
  // The time scale is global: a scene left while paused at 0 would otherwise hand its pause to the
  // next one.
  Time::timeScale = 1;
  obj = this;

  // Three cases follow. With TutorialPassed set, the block is skipped; with only GasStationPassed
  // set, progress stays and the tutorial flag is raised; with neither, the store is wiped first.
  if (!keys::TutorialPassed.IsSet()) {
    // A player who left before the tutorial's first refuel starts over.
    if (!keys::GasStationPassed.IsSet()) {
      // Starting over keeps a privacy opt-out: it is the player's choice, not progress.
      const bool optedOut = keys::OptOutRequested.IsSet();
      // The wipe takes the opt-out key with it, so that key is read before and written back after.
      PlayerPrefs::DeleteAll();
      if (optedOut) keys::OptOutRequested.Set();
      ui::SetAlpha(topBar.get(), 0);
    }
    // The wipe above clears this marker too, so a player who starts over gets a new draw.
    // Otherwise the draw happens once and the later choice is kept.
    if (!keys::VibrationDefaultSet.IsSet()) {
      const int r = Random::Range(0, 2);
      IAnalytics::Get().SetUserProperty("VibrationByDefault", r == 0 ? "true" : "false");
      // A draw of 0 stores 1 (on) and is reported as "true"; a draw of 1 stores 0 and is reported
      // as "false".
      keys::VibrationEnabled.Set(1 - r);
      // Overrides the draw on a device without haptics.
      if (!IHaptics::Get().SupportsHaptics()) keys::VibrationEnabled.Set(0);
      keys::VibrationDefaultSet.Set();
    }
    tutorial = true;
  }
}

void MainGameManager::Start() {
  // The flag outlives the scene, so coming back from another scene enters the game directly, while
  // the first load of a run goes to the menu.
  if (gameWasStarted) {
    InitializeGame();
    SetMixerProperties(0);
    SetRegionSourcesEnabled(true);
  } else {
    SetMixerProperties(-80);
    SetRegionSourcesEnabled(false);
    if (mainMenuPanel) Show(mainMenuPanel->gameObject(), true);
    if (Progressed()) {
      // A progressed player's world is launched behind the menu; the flag below then keeps
      // InitializeGame from launching it again and spawning the car twice.
      TutorialPassedLaunch();
      alreadyInitiated = true;
    }
  }
  UpdateRewardedCurrencyButtons();
}

// Without a SpawnCar the answer is false, so a missing one does not hold the driving controls
// back.
bool MainGameManager::IsCarAtVenue() const {
  SpawnCar* s = SpawnCar::obj.get();
  return s && (s->inShop || s->inGarage || s->inCarService);
}

void MainGameManager::ShowDrivingControls() {
  if (GameUIManager::obj) GameUIManager::obj->SetDrivingControlsShown(true);
}

void MainGameManager::ReturnToDriving() {
  // Before Play the start screen is the menu: nothing to return to.
  if (!gameWasStarted || IsCarAtVenue() || VehicleReset::moveCar || IsShown(gasStationPanel.get())) return;
  ShowDrivingControls();
}

void MainGameManager::HideDrivingControls() {
  if (GameUIManager::obj) GameUIManager::obj->SetDrivingControlsShown(false);
}

// Takes either the resume path or the intro path, then gives the first-run grant, which does not
// depend on the path. A repeated call redoes the display work but not the grant.
void MainGameManager::InitializeGame() {
  gameWasStarted = true;
  if (mainMenuPanel) Show(mainMenuPanel->gameObject(), false);

  if (Progressed()) {
    // A stored Minimap value of 0 is the shown state.
    if (keys::Minimap.Get() == 0 && !IsCarAtVenue()) Show(map, true);
    if (!alreadyInitiated) TutorialPassedLaunch();
  } else {
    // This path spawns no car, so the traffic is given the shop camera's transform instead.
    if (TrafficComponent::obj) {
      if (GameObject* shopCamera = GameObject::Find("ShopCamera"))
        RetargetTraffic(shopCamera->transform(), kTutorialTrafficVehicles);
    }
    Show(introTutorialPanel0, true);
    Show(menuButton, true);
    Show(topBar, false);
    // Mission 0 must be active before CheckLocker runs, because the padlock set is chosen from the
    // active missions; with no mission and no test drive active it would open the padlocks.
    if (MissionsController::obj) MissionsController::obj->activeMissionsIds.push_back(0);
    CheckLocker();
    Show(map, false);
  }

  // One key guards both grants. The wipe in Awake removes it together with the wallet keys, so a
  // player who starts over receives the grant again.
  if (!keys::InitialCoins.IsSet()) {
    keys::InitialCoins.Set();
    // Without a wallet in the scene the grant still reaches the store.
    if (CoinsController::obj)
      CoinsController::obj->AddCoins(kInitialCoins);
    else
      keys::PlayerCoinsAmount.Set(SaturatingAdd(keys::PlayerCoinsAmount.Get(), kInitialCoins));
    if (GemsController::obj)
      GemsController::obj->AddGems(kInitialGems);
    else
      keys::PlayerGemsAmount.Set(SaturatingAdd(keys::PlayerGemsAmount.Get(), kInitialGems));
  }

  if (map) {
    for (MinimapElementButton* b : map->GetComponentsInChildren<MinimapElementButton>(true)) b->UpdateIndicatorDisplayed();
  }
  UpdateRewardedCurrencyButtons();
}

// Resumes the open world. The mission state is loaded before CheckLocker, which reads the active
// missions, and the padlocks are worked out only while the tutorial is unfinished.
void MainGameManager::TutorialPassedLaunch() {
  Show(openBigMapButton, true);
  LoadMissionsData();
  if (!keys::TutorialPassed.IsSet()) CheckLocker();

  if (GameObject* shopCamera = GameObject::Find("ShopCamera")) shopCamera->SetActive(false);
  ShowDrivingControls();

  // A MissionCar of 0 opens the car service; any other value leaves the door and these objects as
  // the scene has them.
  if (keys::MissionCar.Get() == 0) {
    if (CarServiceController::obj) ui::SetTrigger(CarServiceController::obj->doorAnimator, "OpenDoor");
    if (SoundController::obj) SoundController::obj->PlayCarServiceDoorOpen();
    for (auto& o : carServiceObjects) Show(o, true);
  }

  if (SpawnCar::obj) SpawnCar::obj->SpawnCarAtPosition();

  // The shop entrance shows while a car other than car 0 is unbought.
  if (ContentManager::obj) {
    // Ends as the highest unowned index. With four cars and 0, 1 and 3 owned it is 2 and the
    // entrance shows. With only car 0 unowned it is 0, and with each car owned it stays -1;
    // neither shows the entrance.
    int lastUnbought = -1;
    for (size_t i = 0; i < ContentManager::obj->cars.size(); ++i)
      if (!ownership::IsCarOwned(int(i))) lastUnbought = int(i);
    if (lastUnbought >= 1 && ShopController::obj) Show(ShopController::obj->enterShopPoint, true);
  }

  if (UserPanel* badge = UserPanel::obj.get()) badge->ShowStoredProfile();
}

// --- padlocks ---

void MainGameManager::CheckLocker() {
  // A test drive outranks the missions, and among these the lowest active id wins. The missions
  // open the HUD step by step: mission 0 leaves coins and gems open, mission 1 adds fuel and
  // tasks, mission 2 adds the map, and after that nothing is locked.
  if (TestDriveController::IsTestDriveActive()) {
    SwitchLockers(true, true, false, true, true, true, false, true);
  } else if (MissionActive(0)) {
    SwitchLockers(true, true, true, false, false, true, true, true);
  } else if (MissionActive(1)) {
    SwitchLockers(true, true, false, false, false, false, true, true);
    // Runs on each call while mission 1 is active, so the slider returns to half whenever the
    // padlocks are recomputed in that step.
    if (FuelController::obj) ui::SetSliderValue(FuelController::obj->fuelSlider, 0.5f);
  } else if (MissionActive(2)) {
    SwitchLockers(true, true, false, false, false, false, false, true);
  } else {
    SwitchLockers(false);
  }
}

void MainGameManager::SwitchLockers(bool all) { SwitchLockers(all, all, all, all, all, all, all, all); }

void MainGameManager::SwitchLockers(bool user, bool carSettings, bool fuel, bool coins, bool gems, bool tasks, bool mapLock,
                                    bool shop) {
  Show(userButtonLocker, user);
  Show(carSettingsButtonLocker, carSettings);
  Show(fuelLocker, fuel);
  Show(coinsLocker, coins);
  Show(gemsLocker, gems);
  Show(tasksButtonLocker, tasks);
  Show(mapButtonLocker, mapLock);
  Show(shopButtonLocker, shop);
  // Has to follow the Show calls, because the rewarded buttons depend on whether the coins and
  // gems padlocks are shown.
  UpdateRewardedCurrencyButtons();
}

// Uses the same set as the test-drive branch of CheckLocker, so the two must change together. Here
// the set is applied without asking whether a test drive is active.
void MainGameManager::ApplyTestDriveLockers() { SwitchLockers(true, true, false, true, true, true, false, true); }

void MainGameManager::UpdateRewardedCurrencyButtons() {
  // Before the tutorial is passed, rewarded ads need the tutorial_ads_enable switch; afterwards
  // the switch no longer matters.
  const bool adsAllowed = keys::TutorialPassed.IsSet() || AdsManager::tutorial_ads_enable;
  const bool loaded = AdsManager::obj && AdsManager::obj->IsRewardedLoaded();
  // A padlock hides its own button only: with coins locked and gems open, a loaded and allowed ad
  // shows just the gems button.
  Show(rewardedCoinsButton, loaded && adsAllowed && !IsShown(coinsLocker));
  Show(rewardedGemsButton, loaded && adsAllowed && !IsShown(gemsLocker));
}

// --- tutorial steps ---

void MainGameManager::EndTutorial() {
  SwitchLockers(false);
  tutorial = false;
  // From here on Progressed is true, and Awake neither wipes the store nor raises the tutorial
  // flag.
  keys::TutorialPassed.Set();
  keys::AdAvailable.Set();
  if (SynchronizationManager::obj) SynchronizationManager::obj->needSync = true;
  if (ShopController::obj) Show(ShopController::obj->enterShopPoint, true);
  Resources::UnloadUnusedAssets();
  IAnalytics::Get().LogEvent("TutorialComplete");
  IAnalytics::Get().SetUserProperty("TutorialPassed", "true");
  if (InAppReviewController* review = InAppReviewController::Instance()) review->RequestReview();
}

void MainGameManager::AdAvailable() { keys::AdAvailable.Set(); }

void MainGameManager::EndAdditiveTutorial() { keys::AdditiveTutorial.Set(1); }

void MainGameManager::CheckIfFirstTask() {
  if (!MissionActive(1)) return;
  Show(introTutorialPanel3, true);
  if (SoundController::obj) SoundController::obj->PlayPopUp();
  // MissionActive(1) was true above, which proves that the controller exists.
  MissionsController* missions = MissionsController::obj.get();
  // Only the first gas station gets the indicator; an empty list or an unset entry is skipped, and
  // the arrows still appear.
  if (!missions->gasStations.empty() && missions->gasStations[0]) {
    if (MapMarker* marker = missions->gasStations[0]->gameObject()->GetComponentInChildren<MapMarker>(true))
      marker->showIndicator = true;
  }
  Show(arrowsFromCarShopToGasStation, true);
}

void MainGameManager::CloseChangeCarTutorialPanel() {
  // In the garage the driving controls are left as they are.
  if (!(SpawnCar::obj && SpawnCar::obj->inGarage)) ShowDrivingControls();
}

void MainGameManager::CloseMoveCarHintTutorial() {
  Show(moveCarHintTutorialPanel, false);
  // Sets the scale directly and not through StartTime, so an open big map does not hold it back
  // and the engine sound is not touched.
  Time::timeScale = 1;
}

// --- time ---

void MainGameManager::StopTime() {
  // Pauses are not counted: one StartTime undoes any number of StopTime calls.
  Time::timeScale = 0;
  if (VehicleUpgradeAndSetup::obj) Show(VehicleUpgradeAndSetup::obj->currentEngineSound, false);
}

void MainGameManager::StartTime() {
  // The code that closes the big map must clear bigMap before calling this, or the game stays
  // paused.
  if (bigMap) return;
  Time::timeScale = 1;
  if (VehicleUpgradeAndSetup::obj) Show(VehicleUpgradeAndSetup::obj->currentEngineSound, true);
}

void MainGameManager::CheckAndLaunchTimedInterstitial() {
  if (AdsManager::obj) AdsManager::obj->TimedInterstitialShow();
}

// --- scenes ---

void MainGameManager::Restart() {
  if (!loadingMenu) {
    Log::Warning("MainGameManager: no loading screen to restart through");
    return;
  }
  // loadRacing is cleared because LoadScene tests it first. Both flags are set before the screen
  // is shown, since showing it starts the sequence that ends in LoadSceneNow.
  loadingMenu->loadRacing = false;
  loadingMenu->loadGame = true;
  Show(loadingMenu->gameObject(), true);
}

void MainGameManager::SpawnLevel() {
  auto level = Resources::Load<Prefab>("Levels/BigMap");
  if (!level) {
    Log::Warning("MainGameManager: no template at Levels/BigMap");
    return;
  }
  Instantiate(level);
}

}  // namespace offroad

namespace offroad {

// ---- the stored mission state ----

MissionsData MainGameManager::GetMissionsData() {
  // Gives a default record without a controller; SaveMissionsData returns before this call in that
  // case, so it does not store such a record.
  return MissionsController::obj ? MissionsController::obj->BuildMissionsData() : MissionsData{};
}

void MainGameManager::SetMissionsData(const MissionsData& data) {
  MissionsController* mc = MissionsController::obj.get();
  if (!mc) return;
  mc->ApplyMissionsData(data);
  std::string active;
  // Joins the ids for the log only: 1 and 4 become "1, 4", and an empty list leaves the brackets
  // empty.
  for (int id : mc->activeMissionsIds) active += (active.empty() ? "" : ", ") + std::to_string(id);
  Log::Info("missions: stored state loaded; active: [" + active + "]");
  // The start points are refreshed after the stored state is applied, so that they follow it and
  // not the scene's table.
  mc->UpdateAllStartPoints();
}

void MainGameManager::SaveMissionsData() {
  if (!MissionsController::obj) return;
  const std::vector<uint8_t> bytes = MissionsSerialization::Serialization(GetMissionsData());
  // The serialized record is raw bytes and the key holds text, hence Base64.
  keys::SerializedMissionsData.Set(Base64::Encode(bytes));
  MarkWalletChanged();
}

// Decodes in two steps, Base64 and then the record. A failure at either logs a warning and falls
// through to the final refresh; success returns early because SetMissionsData makes that refresh
// itself.
void MainGameManager::LoadMissionsData() {
  MissionsController* mc = MissionsController::obj.get();
  if (!mc) return;
  const std::string text = keys::SerializedMissionsData.Get();
  if (!text.empty()) {
    if (auto bytes = Base64::Decode(text)) {
      MissionsData data = MissionsSerialization::Deserialization(*bytes);
      // dataIsNull and error report the outcome of the Deserialization call just made, so they are
      // read before another one can run.
      if (!MissionsSerialization::dataIsNull) {
        SetMissionsData(data);
        return;
      }
      Log::Warning("missions: the stored mission state does not decode (" + MissionsSerialization::error +
                   "); the scene's table stays");
    } else {
      Log::Warning("missions: the stored mission state is not Base64; the scene's table stays");
    }
  }
  // Whatever was stored, a progressed player still gets the offers.
  mc->UpdateAllStartPoints();
}

void MainGameManager::BuyCar() {
  MissionsController* mc = MissionsController::obj.get();
  // The save below creates this key, so a purchase made once mission state is stored stops here.
  if (!mc || keys::SerializedMissionsData.Exists()) return;
  auto& active = mc->activeMissionsIds;
  // The front mission is looked up before the erase, which may move another id to the front.
  if (!active.empty())
    if (Mission* head = mc->GetMission(active.front())) head->available = false;
  std::erase(active, 0);
  // A list holding only 0 becomes empty and then holds only 1; a list that already has 1 gets no
  // duplicate.
  if (std::find(active.begin(), active.end(), 1) == active.end()) active.push_back(1);
  if (Mission* first = mc->GetMission(0)) first->available = false;
  SaveMissionsData();
  Show(newTask, true);
  // With 0 removed and 1 active, this moves the padlocks to the mission 1 set, unless a test drive
  // is running.
  if (mc->IsMissionActive(1)) CheckLocker();
  Show(introTutorialPanel1, true);
  if (SoundController::obj) SoundController::obj->PlayPopUp();
  // The object is destroyed through the reference before the reference is cleared.
  if (spawnedCharacter) Destroy(spawnedCharacter.get());
  spawnedCharacter = nullptr;
}

void MainGameManager::HideMissionInfo() {
  if (!missionInfoPanel) return;
  // Changes transparency and input only: the panel's object stays active, so UnhideMissionInfo can
  // bring it back as it was.
  if (auto* g = missionInfoPanel->GetComponent<CanvasGroup>()) {
    g->alpha = 0;
    g->interactable = false;
  }
}

void MainGameManager::UnhideMissionInfo() {
  if (!missionInfoPanel) return;
  if (auto* g = missionInfoPanel->GetComponent<CanvasGroup>()) {
    g->alpha = 1;
    g->interactable = true;
  }
}

void MainGameManager::CloseMissionPanel() {
  Show(missionPanel, false);
  // Unlike ReturnToDriving, this does not ask whether play has begun.
  if (IsCarAtVenue() || mission_links::MoveCarActive() || IsShown(gasStationPanel.get())) return;
  ShowDrivingControls();
}

}  // namespace offroad
