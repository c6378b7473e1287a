/*
 * Enables the assigned mobile input manager when the component starts.
 */
#include "player_car/input_changer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "missions/boxes_controller.h"
#include "missions/missions_controller.h"
#include "ownership/car_service_controller.h"
#include "ownership/fuel_controller.h"
#include "ownership/shop_controller.h"
#include "ownership/test_drive_controller.h"
#include "platform/anim/animator.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/resources.h"
#include "platform/core/statics.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/math/random.h"
#include "platform/physics/physics.h"
#include "platform/ui/controls.h"
#include "player_car/game_ui_manager.h"
#include "player_car/mobile_input_manager.h"
#include "player_car/player_car_host.h"
#include "player_car/race_hooks.h"
#include "shell/content_manager.h"
#include "shell/core/keys.h"
#include "shell/core/show.h"
#include "shell/core/ui_access.h"
#include "shell/main_game_manager.h"
#include "vehicle/vehicle_changer.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/vehicle_host.h"
#include "world/game_time.h"
#include "world/traffic_component.h"

namespace offroad {

using namespace eng;

ENG_REGISTER_COMPONENT(InputChanger);

// ---------------------------------------------------------------- InputChanger

void InputChanger::Start() {
  // There is no platform check, so the mobile manager is enabled wherever this component starts,
  // even if it was disabled before. An unset reference is skipped, and desktopInputManager is not
  // switched here, so it keeps the state it already had.
  if (mobileInputManager) mobileInputManager->SetEnabled(true);
}

}  // namespace offroad
