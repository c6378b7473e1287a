/*
 * Hands a tile's car id to the shop panel, which puts that car on the stand and then redraws the
 * price, ratings and buttons for it.
 */
#include "ownership/car_shop_button.h"

#include <string>

#include "missions/missions_controller.h"
#include "ownership/car_shop_panel.h"
#include "ownership/ownership_rules.h"
#include "ownership/purchase_needed_panel.h"
#include "ownership/shop_controller.h"
#include "ownership/test_drive_controller.h"
#include "ownership/venue_links.h"
#include "platform/anim/animator.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/resources.h"
#include "platform/core/statics.h"
#include "platform/core/world.h"
#include "platform/services/analytics.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "services/ads_manager.h"
#include "shell/coins_controller.h"
#include "shell/content_manager.h"
#include "shell/core/keys.h"
#include "shell/core/show.h"
#include "shell/gems_controller.h"
#include "shell/main_game_manager.h"
#include "vehicle/vehicle_controller.h"

namespace offroad {

ENG_REGISTER_COMPONENT(CarShopButton);

// Does nothing while no panel is registered. PreviewCar has to run first because it sets the
// panel's selectedCar, which UpdateCarInfo reads; in the other order the panel would describe the
// car selected before.
void CarShopButton::SpawnCar() {
  if (!CarShopPanel::obj) return;
  CarShopPanel::obj->PreviewCar(id);
  CarShopPanel::obj->UpdateCarInfo();
}

}  // namespace offroad
