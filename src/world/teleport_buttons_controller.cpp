/*
 * On enabling, offers the gems button, hides the ad button and switches the whole object off when
 * the gems fall short.
 */
#include "world/teleport_buttons_controller.h"

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "shell/core/keys.h"
#include "shell/main_game_manager.h"
#include "shell/core/show.h"

namespace offroad {

ENG_REGISTER_COMPONENT(TeleportButtonsController);

void TeleportButtonsController::OnEnable() {
  Show(teleportByGemsButton, true);
  Show(teleportByAdButton, false);
  // A balance equal to the price keeps the offer open.
  if (keys::PlayerGemsAmount.Get() < MainGameManager::kTeleportGems) gameObject()->SetActive(false);
}

}  // namespace offroad
