/*
 * Changes the stored gem balance and refreshes the counter from it. Both changes read the key,
 * saturate the result and write it back before UpdateGemsAmount redraws, so the text reflects the
 * stored value.
 */
#include "shell/gems_controller.h"

#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "platform/ui/graphic.h"
#include "shell/coins_controller.h"
#include "shell/core/keys.h"
#include "shell/core/saturating.h"
#include "shell/core/ui_access.h"

namespace offroad {

ENG_REGISTER_COMPONENT(GemsController);
ENG_STATIC_RESET([] { GemsController::obj = nullptr; });

void GemsController::Awake() { obj = this; }
void GemsController::OnEnable() { UpdateGemsAmount(); }

void GemsController::AddGems(int n) {
  keys::PlayerGemsAmount.Set(SaturatingAdd(keys::PlayerGemsAmount.Get(), n));
  UpdateGemsAmount();
}

void GemsController::SubtractGems(int n) {
  keys::PlayerGemsAmount.Set(SaturatingSub(keys::PlayerGemsAmount.Get(), n));
  UpdateGemsAmount();
}

void GemsController::UpdateGemsAmount() {
  ui::SetText(gemsAmount, std::to_string(keys::PlayerGemsAmount.Get()));
  // Runs on every refresh, so merely enabling the component also marks the wallet as changed.
  MarkWalletChanged();
}

}  // namespace offroad
