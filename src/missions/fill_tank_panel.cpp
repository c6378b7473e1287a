/*
 * Starts the tank at zero whenever the panel is enabled, passes the begin and end of filling on to
 * the base panel, and reports checkpoint 1 of the fill-tank run when PassCheckPoint is called.
 */
#include "missions/fill_tank_panel.h"

#include "missions/mission_links.h"
#include "missions/mission_panels.h"
#include "missions/missions_controller.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/time.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "player_car/game_ui_manager.h"
#include "shell/core/keys.h"
#include "shell/core/show.h"
#include "shell/core/ui_access.h"
#include "shell/main_game_manager.h"
#include "shell/sound_controller.h"
#include "missions/story.h"

namespace offroad {

ENG_REGISTER_COMPONENT(FillTankPanel);

void FillTankPanel::OnEnable() {
  // Reset before Open, so a second visit does not begin at the level the last one left.
  if (tankSlider) tankSlider->SetValue(0);
  Open();
}
void FillTankPanel::AddLiquid() {
  addLiquid = true;
  Start("adding_liquid");
}
void FillTankPanel::StopAddingLiquid() {
  addLiquid = false;
  Stop();
}
void FillTankPanel::PassCheckPoint() {
  // MissionCheckPoint::Pass opens the panel for this checkpoint without reporting it, so the
  // mission advances through this call.
  if (MissionsController::obj) MissionsController::obj->CheckPointPassed(story::kFillTankRun, 1);
}

}  // namespace offroad
