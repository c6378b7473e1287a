/*
 * Opens and closes the pause menu and keeps the HUD, time scale, engine sound and static
 * gameIsPaused flag in step with it. Resume depends on the scene: in "Game" other panels may still
 * own the screen, so controls return only under certain conditions.
 */
#include "missions/racing/pause_menu.h"

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "player_car/game_ui_manager.h"
#include "player_car/spawn_car.h"
#include "player_car/vehicle_reset.h"
#include "player_car/vehicle_upgrade_and_setup.h"
#include "shell/core/keys.h"
#include "shell/main_game_manager.h"
#include "shell/core/show.h"

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(PauseMenu);
ENG_STATIC_RESET([] { PauseMenu::gameIsPaused = false; });

namespace {
// Returns null when there is no vehicle setup object, so both callers pass the result straight to
// Show.
GameObject* EngineSound() {
  return VehicleUpgradeAndSetup::obj ? VehicleUpgradeAndSetup::obj->currentEngineSound.get() : nullptr;
}
}  // namespace

void PauseMenu::Pause() {
  if (GameUIManager* hud = GameUIManager::obj) {
    Show(hud->MobileControls, false);
    Show(hud->MoveCameraButton, false);
  }
  Show(pauseMenuUI, true);
  Time::timeScale = 0;
  Show(EngineSound(), false);
  gameIsPaused = true;
  Show(restartButton, true);
  Show(savedGamesButton, keys::RefusedAuthentication.Get() == 1);
}

void PauseMenu::Resume() {
  const bool inGame = SceneManager::GetActiveScene().name == "Game";
  MainGameManager* mgm = MainGameManager::obj;
  // Outside "Game" the HUD always returns; inside it, only if a main manager exists and its menu
  // button is hidden.
  if (!inGame || (mgm && !IsShown(mgm->menuButton))) {
    if (GameUIManager* hud = GameUIManager::obj) {
      bool controls = true;
      if (inGame) {
        const SpawnCar* s = SpawnCar::obj;
        // The driving controls stay hidden while the player is in the garage, car service or shop,
        // during a vehicle reset, or at the gas station panel. The camera button ignores these
        // cases.
        controls = !(s && (s->inGarage || s->inCarService || s->inShop)) && !VehicleReset::moveCar &&
                   !(mgm && IsShown(mgm->gasStationPanel));
      }
      if (controls) Show(hud->MobileControls, true);
      Show(hud->MoveCameraButton, true);
    }
  }
  Show(pauseMenuUI, false);
  // In "Game" this method leaves the time scale and engine sound as they are.
  if (!inGame) {
    Time::timeScale = 1;
    Show(EngineSound(), true);
  }
  gameIsPaused = false;
}

}  // namespace offroad
