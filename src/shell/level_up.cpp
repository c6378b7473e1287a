/*
 * Closes the level-up panel once its animation has ended, presenting a pending toy reward first.
 * AnimationEnded starts a routine that waits briefly, reads the reward from MissionsController,
 * shows the toy panel and clears the request, so that the same reward is not presented again.
 */
#include "shell/level_up.h"

#include <algorithm>

#include "cloud/synchronization_manager.h"
#include "missions/missions_controller.h"
#include "ownership/toy_received_panel.h"
#include "platform/anim/animator.h"
#include "platform/core/reflect_json.h"
#include "platform/core/routine.h"
#include "platform/core/statics.h"
#include "platform/log/log.h"
#include "platform/services/analytics.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "shell/coins_controller.h"
#include "shell/content_manager.h"
#include "shell/core/keys.h"
#include "shell/core/saturating.h"
#include "shell/core/show.h"
#include "shell/core/ui_access.h"
#include "shell/gems_controller.h"
#include "shell/main_game_manager.h"
#include "shell/player_level_controller.h"
#include "shell/sound_controller.h"

namespace offroad {

using namespace eng;
using namespace level;

ENG_REGISTER_COMPONENT(LevelUp);
namespace {

// Holds the panel by Ref because it may be destroyed during the wait; it is tested again before
// being hidden.
Routine AfterLevelUpAnimation(Ref<LevelUp> panel) {
  co_await Seconds(0.1);
  MissionsController* missions = MissionsController::obj.get();
  MainGameManager* mgm = MainGameManager::obj.get();
  if (missions && missions->needToyReward) {
    int toy = missions->toyRewardId;
    // A nonzero mission id takes precedence over toyRewardId. If it lies outside the mission list,
    // a warning is logged and toyRewardId is kept.
    if (missions->missionIdToyReward != 0) {
      const int m = missions->missionIdToyReward;
      if (m > 0 && size_t(m) < missions->missions.size())
        toy = missions->missions[size_t(m)].toyId;
      else
        Log::Warning("LevelUp: no mission " + std::to_string(m) + " for the toy reward");
    }
    if (mgm && mgm->toyReceivedPanel) {
      GameObject* toyPanel = mgm->toyReceivedPanel.get();
      ToyReceivedPanel::ShowPicture(toyPanel, toy);
      Show(toyPanel, true);
      ui::SetTrigger(PanelAnimator(toyPanel), "MissionCompleted");
    }
    if (SoundController::obj) SoundController::obj->PlayMissionCompleted();
    // Cleared even when there was no toy panel to show, so the request does not carry over to the
    // next level-up.
    missions->needToyReward = false;
    missions->missionIdToyReward = 0;
  }
  if (panel) Show(panel->gameObject(), false);
}
}  // namespace

void LevelUp::AnimationEnded() { StartRoutine(AfterLevelUpAnimation(this)); }

}  // namespace offroad
