/*
 * Decides whether the shop prompt's button can be pressed, from the mission state at the moment
 * the component is enabled.
 */
#include "ownership/enter_shop_button.h"

#include "missions/mission_points.h"
#include "missions/missions_controller.h"
#include "ownership/car_shop_panel.h"
#include "ownership/garage_door.h"
#include "ownership/ownership_rules.h"
#include "ownership/shop_controller.h"
#include "ownership/test_drive_controller.h"
#include "ownership/venue_links.h"
#include "platform/anim/animator.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/resources.h"
#include "platform/core/statics.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "player_car/game_ui_manager.h"
#include "player_car/spawn_car.h"
#include "shell/content_manager.h"
#include "shell/core/keys.h"
#include "shell/core/show.h"
#include "shell/main_game_manager.h"
#include "vehicle/vehicle_controller.h"

namespace offroad {

using namespace shop;

ENG_REGISTER_COMPONENT(EnterShopButton);

// The mission state is read once per call. A mission that starts or ends while the button stays
// enabled changes nothing until OnEnable runs again. An object without an eng::Button is left
// alone.
void EnterShopButton::OnEnable() {
  if (auto* b = GetComponent<eng::Button>()) b->interactable = !MissionActive();
}

}  // namespace offroad
