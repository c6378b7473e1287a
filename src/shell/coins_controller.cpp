/*
 * Keeps the coin balance in its stored key and treats the field and the HUD text as copies of it.
 * Adding and subtracting write the key first and then run one shared refresh, which reads it back
 * and ends by marking the wallet changed.
 */
#include "shell/coins_controller.h"

#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "platform/ui/graphic.h"
#include "cloud/synchronization_manager.h"
#include "shell/core/keys.h"
#include "shell/player_level_controller.h"
#include "shell/core/saturating.h"
#include "shell/core/ui_access.h"

namespace offroad {

ENG_REGISTER_COMPONENT(CoinsController);
ENG_STATIC_RESET([] {
  CoinsController::obj = nullptr;
});

void MarkWalletChanged() {
  PlayerLevelController* level = PlayerLevelController::obj.get();
  if (!level || level->CheckIfNeedLevelUp()) return;
  if (SynchronizationManager::obj) SynchronizationManager::obj->needSync = true;
}

void CoinsController::Awake() { obj = this; }
// This is the full refresh, so merely enabling the object can also set needSync.
void CoinsController::OnEnable() { UpdateCoinsAmount(); }

void CoinsController::AddCoins(int n) {
  keys::PlayerCoinsAmount.Set(SaturatingAdd(keys::PlayerCoinsAmount.Get(), n));
  UpdateCoinsAmount();
}

void CoinsController::SubtractCoins(int n) {
  // There is no floor at zero: taking 80 from 50 stores -30.
  keys::PlayerCoinsAmount.Set(SaturatingSub(keys::PlayerCoinsAmount.Get(), n));
  UpdateCoinsAmount();
}

void CoinsController::UpdateCoinsAmount() {
  coins = keys::PlayerCoinsAmount.Get();
  ui::SetText(coinsAmount, std::to_string(coins));
  MarkWalletChanged();
}

}  // namespace offroad
