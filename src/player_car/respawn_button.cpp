/*
 * Makes one HUD button serve a two-step move of the car: the first press raises
 * VehicleReset::moveCar and swaps the driving controls for the apply and cancel buttons, and the
 * next press drops it and raises respawnCar. CancelMovement leaves the same mode through
 * cancelMove instead. Neither method moves the car itself; they leave their request in the static
 * flags of VehicleReset.
 */
#include "player_car/respawn_button.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/resources.h"
#include "platform/core/statics.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/services/analytics.h"
#include "platform/ui/controls.h"
#include "player_car/camera_changer.h"
#include "player_car/game_ui_manager.h"
#include "player_car/race_hooks.h"
#include "player_car/vehicle_reset.h"
#include "services/ads_manager.h"
#include "shell/core/keys.h"
#include "shell/core/show.h"
#include "shell/main_game_manager.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/wheel_controller.h"

namespace offroad {

using namespace eng;

ENG_REGISTER_COMPONENT(RespawnButton);

// ---------------------------------------------------------------- RespawnButton

void RespawnButton::RespawnCar() {
  // A press during a move confirms it, so the ad and the analytics count come with the
  // confirmation and not with the start.
  if (VehicleReset::moveCar) {
    VehicleReset::moveCar = false;
    VehicleReset::respawnCar = true;
    if (AdsManager::obj) AdsManager::obj->WatchInterstitialAd();
    IAnalytics::Get().LogEvent("MoveCar", "MoveCarCount", 1);
    return;
  }
  // Only the hint's own pause is lifted; a pause of an ad or a panel stays.
  if (MainGameManager* mgm = MainGameManager::obj; mgm && IsShown(mgm->moveCarHintTutorialPanel)) {
    Show(mgm->moveCarHintTutorialPanel, false);
    Time::timeScale = 1;
  }
  VehicleReset::moveCar = true;
  if (GameUIManager* hud = GameUIManager::obj) {
    Show(hud->MobileControls, false);
    Show(hud->ApplyMovementButton, true);
    Show(hud->CancelMovementButton, true);
  }
}

void RespawnButton::CancelMovement() {
  // Dropped here too, so that the next RespawnCar press starts a new move instead of confirming
  // the cancelled one.
  VehicleReset::moveCar = false;
  VehicleReset::cancelMove = true;
}

}  // namespace offroad
