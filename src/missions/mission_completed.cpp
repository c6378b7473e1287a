/*
 * Decides what the player sees after the completion notice. The end of the animation starts a
 * short routine that opens a waiting tutorial panel, then offers either a level-up or a toy, and
 * finally hides the notice.
 */
#include "missions/mission_completed.h"

#include <string>

#include "missions/boxes_controller.h"
#include "missions/mission_links.h"
#include "missions/mission_panels.h"
#include "missions/mission_points.h"
#include "missions/missions_controller.h"
#include "platform/anim/animator.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/localization/localization.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "player_car/spawn_car.h"
#include "player_car/vehicle_upgrade_and_setup.h"
#include "shell/content_manager.h"
#include "shell/core/keys.h"
#include "shell/core/show.h"
#include "shell/core/ui_access.h"
#include "shell/level_up.h"
#include "shell/load_scene.h"
#include "shell/main_game_manager.h"
#include "shell/main_menu.h"
#include "shell/player_level_controller.h"
#include "shell/sound_controller.h"
#include "world/map_marker.h"

namespace offroad {

using namespace panels;

ENG_REGISTER_COMPONENT(MissionCompleted);

void MissionCompleted::AnimationEnded() { StartRoutine(ShowNewTutorialPanel()); }

eng::Routine MissionCompleted::ShowNewTutorialPanel() {
  co_await eng::Seconds(0.1f);
  if (nextTutorialPanel) {
    nextTutorialPanel->SetActive(true);
    // Cleared once shown, so a later completion does not open the same panel again unless it is
    // set anew.
    nextTutorialPanel = nullptr;
    if (SoundController::obj) SoundController::obj->PlayPopUp();
  }
  PlayerLevelController* levels = PlayerLevelController::obj.get();
  MissionsController* mc = MissionsController::obj.get();
  // A level-up comes before a toy. In that case needToyReward stays set, so the toy is still
  // pending when the level-up panel looks for it.
  if (levels && levels->CheckIfNeedLevelUp()) {
    levels->LevelUp();  // its panel shows a pending toy afterwards
  } else if (mc && mc->needToyReward) {
    // PendingToy reads the controller, so it must run before the two pending fields are reset
    // below.
    ShowToyReceived(PendingToy(*mc));
    mc->needToyReward = false;
    mc->missionIdToyReward = 0;
  }
  gameObject()->SetActive(false);
}

}  // namespace offroad
