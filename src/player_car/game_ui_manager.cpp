/*
 * Publishes the manager that woke last through the static obj, which the static reset clears, and
 * switches the three driving controls as one group.
 */
#include "player_car/game_ui_manager.h"

#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "shell/core/show.h"
#include "player_car/change_camera_button.h"

namespace offroad {

ENG_REGISTER_COMPONENT(GameUIManager);
ENG_STATIC_RESET([] { GameUIManager::obj = nullptr; });

void GameUIManager::Awake() { obj = this; }

void GameUIManager::SetDrivingControlsShown(bool shown) {
  Show(MobileControls, shown);
  Show(ChangeCameraButton, shown);
  Show(MoveCarButton, shown);
}

}  // namespace offroad
