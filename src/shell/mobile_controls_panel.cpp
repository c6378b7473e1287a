/*
 * Releases throttle, brake and both steering directions when the panel is disabled, provided the
 * input manager and its vehicle controller exist.
 */
#include "shell/mobile_controls_panel.h"

#include "platform/core/reflect_json.h"
#include "player_car/mobile_input_manager.h"
#include "vehicle/vehicle_controller.h"

namespace offroad {

ENG_REGISTER_COMPONENT(MobileControlsPanel);

void MobileControlsPanel::OnDisable() {
  MobileInputManager* m = MobileInputManager::obj.get();
  if (!m || !m->vehicleController) return;
  m->ThrottleUp();
  m->BrakeUp();
  m->SteerLeftOff();
  m->SteerRightOff();
}

}  // namespace offroad
