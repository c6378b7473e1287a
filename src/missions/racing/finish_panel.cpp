/*
 * Carries out a win: it clears the driving controls, records the trophy and the level advance in
 * stored keys, and opens the result. The static earnedPoints and needReward outlive this
 * component, so other scenes can read them after it is destroyed.
 */
#include "missions/racing/finish_panel.h"

#include "missions/racing/trophy_badge.h"
#include "missions/racing/tween_controller.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "platform/localization/localization.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "player_car/game_ui_manager.h"
#include "player_car/mobile_input_manager.h"
#include "shell/core/keys.h"
#include "shell/core/saturating.h"
#include "shell/core/show.h"
#include "shell/core/ui_access.h"

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(FinishPanel);
ENG_STATIC_RESET([] {
  FinishPanel::obj = nullptr;
  FinishPanel::earnedPoints = 0;
  FinishPanel::needReward = false;
});

void FinishPanel::Awake() { obj = this; }

void FinishPanel::OnDestroy() {
  if (obj.get() == this) obj = nullptr;
}

void FinishPanel::ActivateFinishPanel() {
  GameUIManager* hud = GameUIManager::obj;
  if (hud) Show(hud->MobileControls, false);
  if (MobileInputManager::obj) MobileInputManager::obj->stopCar = true;
  // The saturating add keeps a counter at the integer limit from overflowing.
  keys::Tasks_Trophies.Set(SaturatingAdd(keys::Tasks_Trophies.Get(), 1));
  if (TweenController* tc = TweenController::obj) {
    // The badge gets its gold look and text before ShowTrophy puts it on show.
    if (TrophyBadge* b = tc->trophyBadge) {
      if (b->Trophy)
        if (Image* trophy = b->Trophy->GetComponent<Image>()) ui::SetSprite(trophy, b->goldTrophy);
      if (b->ribbonImage) b->ribbonImage->color = b->goldRibbon;
      ui::SetText(b->ribbonText, Localization::GetTranslation("you_won"));
    }
    tc->ShowTrophy();
  }
  if (hud) Show(hud->timerText, false);
  Show(finishPanel, true);
  Show(mudImage, false);
  // This may step past the last level; LevelManager::CurrentLevel then falls back to the last
  // entry.
  keys::levelID.Set(SaturatingAdd(keys::levelID.Get(), 1));
  needReward = true;
}

}  // namespace offroad
