/*
 * Shows the enter menu when the player's car reaches the shop's trigger and takes it away when the
 * car leaves. Both handlers pass the collider to car_ and act only if it reports a change, then
 * set the menu, the notice and the move-car button to match. During a mission the notice appears
 * in place of the menu.
 */
#include "ownership/shop_entry_point.h"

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

ENG_REGISTER_COMPONENT(ShopEntryPoint);

namespace {
// Inside the shop the previewed car stands in the entry trigger: it is no
// player driving up, and an enter menu then would cover the shop's buttons.
bool InShop() { return SpawnCar::obj && SpawnCar::obj->inShop; }
}  // namespace

void ShopEntryPoint::OnTriggerEnter(eng::Collider* other) {
  // The order of the tests matters: car_ is told about the collider before InShop() is asked, so
  // its record stays current inside the shop and only the screen changes are skipped.
  if (TestDriveController::IsTestDriveActive() || !car_.Enter(other) || InShop()) return;
  MainGameManager* m = MainGameManager::obj.get();
  if (!m) return;
  // The menu and the notice exclude each other, so each branch hides the one it does not show. The
  // move-car button is left alone here, because no menu opens.
  if (MissionActive()) {
    Show(m->enterShopMenu.get(), false);
    Show(m->carShopNotAvailableDisclaimer.get(), true);
    return;
  }
  Show(m->enterShopMenu.get(), true);
  Show(m->carShopNotAvailableDisclaimer.get(), false);
  venue::SetMoveCarButtonShown(false);
}

void ShopEntryPoint::OnTriggerExit(eng::Collider* other) {
  if (TestDriveController::IsTestDriveActive() || !car_.Exit(other) || InShop()) return;
  MainGameManager* m = MainGameManager::obj.get();
  if (!m) return;
  // Both are hidden whichever was shown, since a mission may have started or ended while the car
  // stood in the trigger.
  Show(m->enterShopMenu.get(), false);
  Show(m->carShopNotAvailableDisclaimer.get(), false);
  venue::SetMoveCarButtonShown(true);
}

}  // namespace offroad
