// The map's side of the game manager: the corner minimap and the big map,
// their zoom steps, the marker popup and the teleport.
#include <cmath>

#include "missions/mission_links.h"
#include "missions/missions_controller.h"
#include "platform/core/gameobject.h"
#include "platform/core/world.h"
#include "platform/services/analytics.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "player_car/game_ui_manager.h"
#include "player_car/spawn_car.h"
#include "services/ads_manager.h"
#include "shell/gems_controller.h"
#include "shell/core/keys.h"
#include "shell/main_game_manager.h"
#include "shell/core/show.h"
#include "shell/sound_controller.h"
#include "world/map_marker_system.h"
#include "world/minimap_element_button.h"

namespace offroad {

namespace {

// A null button is skipped, so callers can pass get() on a reference that was never assigned.
void SetInteractable(eng::Button* b, bool on) {
  if (b) b->interactable = on;
}

void ShowButton(eng::Button* b, bool shown) {
  if (b) Show(b->gameObject(), shown);
}

// Two decimals, ties to even, as the zoom buttons step.
float RoundZoom(float z) { return float(std::nearbyint(double(z) * 100.0) / 100.0); }

// The true argument takes in inactive children too, so markers that are hidden at the moment are
// up to date when they appear.
void UpdateIcons(eng::GameObject* map) {
  if (!map) return;
  for (MinimapElementButton* b : map->GetComponentsInChildren<MinimapElementButton>(true)) b->UpdateIndicatorDisplayed();
}

}  // namespace

// Turns the big map back into the corner minimap. OpenMap stretches the same object, so the
// rectangle is rebuilt here from constants rather than restored from saved values.
void MainGameManager::CloseMap() {
  bigMap = false;
  if (mapMarkerSystem) mapMarkerSystem->minimapScale = 1;
  if (eng::GameObject* m = map.get()) {
    if (auto* rt = m->GetComponent<eng::RectTransform>()) {
      // Both anchors sit on one corner point, so sizeDelta is the plain size, 200 by 200.
      // OpenMap's anchors span the parent instead, and there the offsets decide the size.
      rt->anchorMin = rt->anchorMax = {0, 1};
      rt->anchoredPosition = {40, -25};
      rt->sizeDelta = {200, 200};
    }
  }
  UpdateIcons(map.get());
  SpawnCar* spawn = SpawnCar::obj.get();
  // A venue counts as being in the shop, the garage or the car service. It keeps the minimap and
  // the touch controls off even when the map is closed from inside.
  const bool atVenue = spawn && (spawn->inShop || spawn->inGarage || spawn->inCarService);
  if (keys::Minimap.Get() == 1 || atVenue) Show(map, false);
  // The touch controls come back only if nothing else has claimed the screen: no venue, no car
  // being moved and no open gas station panel.
  if (!atVenue && !mission_links::MoveCarActive() && !IsShown(gasStationPanel.get()) && GameUIManager::obj)
    Show(GameUIManager::obj->MobileControls, true);
  Show(moveMapButton, false);
  Show(closeMapButton, false);
  Show(introTutorialPanel4, false);
  // Drops the selected marker as well as its buttons, so the next opening starts without a
  // selection.
  HidePopupsOnMap();
  ShowButton(mapZoomInButton.get(), false);
  ShowButton(mapZoomOutButton.get(), false);
  Show(openBigMapButton, true);
  StartTime();
  if (AdsManager::map_ads) CheckAndLaunchTimedInterstitial();
  UnhideMissionInfo();
}

// Stretches the map over its parent and applies the stored zoom. While mission 2 is active and its
// tutorial panel still exists, a separate path runs and returns early.
void MainGameManager::OpenMap() {
  bigMap = true;
  if (eng::GameObject* m = map.get()) {
    if (auto* rt = m->GetComponent<eng::RectTransform>()) {
      rt->anchorMin = {0, 0};
      rt->anchorMax = {1, 1};
      rt->SetOffsetMin({-2, -2});
      rt->SetOffsetMax({2, 0});
    }
  }
  UpdateIcons(map.get());
  // The panel reference doubles as the "not yet seen" flag: CloseMapTutorial destroys the panel
  // and clears it, after which this branch is skipped.
  if (MissionsController::obj && MissionsController::obj->IsMissionActive(2) && introTutorialPanel6) {
    Show(introTutorialPanel6, true);
    Show(introTutorialPanel6Additional, true);
    if (SoundController::obj) SoundController::obj->PlayPopUp();
    // With the close button hidden, the tutorial has to be dismissed first; CloseMapTutorial shows
    // the button again.
    Show(closeMapButton, false);
    if (mapMarkerSystem) mapMarkerSystem->minimapScale = kDefaultMapScale;
    // The default zoom is stored too, replacing any earlier choice, so the next zoom step starts
    // from what is on screen.
    keys::MapScale.Set(kDefaultMapScale);
    return;
  }
  const float s = keys::MapScale.Get();
  // Only these two values disable a button here; the zoom steps stop at 0.1.
  if (s == 1.0f) SetInteractable(mapZoomInButton.get(), false);
  if (s == 0.25f) SetInteractable(mapZoomOutButton.get(), false);
  if (mapMarkerSystem) mapMarkerSystem->minimapScale = s;
  eng::IAnalytics::Get().LogEvent("MapOpen");
}

void MainGameManager::CloseMapTutorial() {
  if (eng::GameObject* panel = introTutorialPanel6.get()) eng::Destroy(panel);
  // Cleared at once, so the next OpenMap takes the ordinary path.
  introTutorialPanel6 = nullptr;
  Show(introTutorialPanel6Additional, false);
  Show(closeMapButton, true);
}

void MainGameManager::MapZoomIn(float value) {
  float z = keys::MapScale.Get();
  z = value != 0 ? z + value : RoundZoom(z + kMapZoomStep);
  z = eng::Mathf::Clamp(z, 0.1f, 1.0f);
  SetInteractable(mapZoomOutButton.get(), true);
  keys::MapScale.Set(z);
  if (mapMarkerSystem) mapMarkerSystem->minimapScale = z;
  if (z >= 1) SetInteractable(mapZoomInButton.get(), false);
}

// A nonzero value is added with its sign, not subtracted: from 0.25, a value of -0.2 gives 0.05,
// which is clamped to 0.1.
void MainGameManager::MapZoomOut(float value) {
  float z = keys::MapScale.Get();
  z = value != 0 ? z + value : RoundZoom(z - kMapZoomStep);
  z = eng::Mathf::Clamp(z, 0.1f, 1.0f);
  SetInteractable(mapZoomInButton.get(), true);
  keys::MapScale.Set(z);
  if (mapMarkerSystem) mapMarkerSystem->minimapScale = z;
  // The clamp returns the same 0.1f constant, so the comparison holds exactly at the lower limit.
  if (z <= 0.1f) SetInteractable(mapZoomOutButton.get(), false);
}

void MainGameManager::ShowNavigationPopupOnMap(MinimapElementButton* elementButton) {
  // The old marker is deselected before the new one is selected. Tapping the same marker twice
  // therefore leaves it selected.
  if (MinimapElementButton* previous = minimapElementButton.get()) previous->HideSelected();
  minimapElementButton = elementButton;
  if (!elementButton) return;
  elementButton->ShowSelected();
  // A marker whose indicator is already displayed offers to turn navigation off; otherwise the
  // button to turn it on appears.
  const bool on = IsShown(elementButton->indicatorDisplayedImage.get());
  Show(disableNavigationButton, on);
  Show(enableNavigationButton, !on);
  if (AdsManager::teleport_available) Show(teleportToSelectedPointButton, true);
}

void MainGameManager::HidePopupsOnMap() {
  if (MinimapElementButton* selected = minimapElementButton.get()) selected->HideSelected();
  minimapElementButton = nullptr;
  Show(enableNavigationButton, false);
  Show(disableNavigationButton, false);
  Show(teleportToSelectedPointButton, false);
}

// The marker is used before HidePopupsOnMap, which clears the selection.
void MainGameManager::EnableNavigation() {
  if (MinimapElementButton* selected = minimapElementButton.get()) selected->DisplayIndicator();
  HidePopupsOnMap();
}

void MainGameManager::DisableNavigation() {
  if (MinimapElementButton* selected = minimapElementButton.get()) selected->HideIndicator();
  HidePopupsOnMap();
}

void MainGameManager::TeleportToSelectedPointByGems() {
  // Kept in a local because CloseMap clears the field. Without a selection nothing is charged.
  MinimapElementButton* selected = minimapElementButton.get();
  if (!selected) return;
  selected->TeleportToPoint();
  CloseMap();
  // The offer hides itself below the price, so no balance check here.
  if (GemsController::obj) GemsController::obj->SubtractGems(kTeleportGems);
}

void MainGameManager::TeleportToSelectedPointByAd() {
  MinimapElementButton* selected = minimapElementButton.get();
  if (!selected || !AdsManager::obj) return;
  // The reward callback can outlive this call, so it holds references and tests them when it runs.
  // It also keeps the marker chosen now, whatever is selected by then.
  eng::Ref<MinimapElementButton> target(selected);
  eng::Ref<MainGameManager> self(this);
  AdsManager::obj->TryShowRewardedAd(
      [target, self] {
        if (MinimapElementButton* b = target.get()) b->TeleportToPoint();
        if (MainGameManager* m = self.get()) m->CloseMap();
      },
      nullptr);
}

}  // namespace offroad
