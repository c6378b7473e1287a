/*
 * Runs the panel on which the player holds a button to drain a tank. Opening it resets the button
 * and slider, pressing and letting go start and stop the draining, and PassCheckPoint reports the
 * step to the missions controller.
 */
#include "missions/empty_tank_panel.h"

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

namespace offroad {

ENG_REGISTER_COMPONENT(EmptyTankPanel);

void EmptyTankPanel::OnEnable() {
  if (fillTankButton) fillTankButton->interactable = true;
  ui::SetText(fillTankButtonText.get(), Term("hold_to_drain"));
  // The panel opens with a full tank, whatever level the slider was left at before.
  if (tankSlider) tankSlider->SetValue(tankSlider->maxValue);
  Open();
}
void EmptyTankPanel::SubtractLiquid() {
  subtractLiquid = true;
  Start("draining");
}
void EmptyTankPanel::StopSubtractingLiquid() {
  subtractLiquid = false;
  Stop();
}
// The Vinnie mission that opened the panel is then the only active one.
void EmptyTankPanel::PassCheckPoint() {
  MissionsController* mc = MissionsController::obj.get();
  // The emptiness test has to come before front(), which is undefined on an empty list.
  if (mc && !mc->activeMissionsIds.empty()) mc->CheckPointPassed(mc->activeMissionsIds.front(), 0);
}

}  // namespace offroad
