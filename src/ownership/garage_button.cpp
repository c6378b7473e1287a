/*
 * Passes the car id of one list tile to the garage entry point as the new selection and has the
 * list redrawn around it.
 */
#include "ownership/garage_button.h"

#include <algorithm>

#include "missions/missions_controller.h"
#include "ownership/fuel_controller.h"
#include "ownership/garage_door.h"
#include "ownership/garage_entry_point.h"
#include "ownership/ownership_rules.h"
#include "ownership/test_drive_controller.h"
#include "ownership/venue_links.h"
#include "platform/anim/animator.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/resources.h"
#include "platform/core/statics.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/services/analytics.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "player_car/spawn_car.h"
#include "shell/content_manager.h"
#include "shell/core/keys.h"
#include "shell/core/show.h"
#include "shell/main_game_manager.h"
#include "vehicle/vehicle_controller.h"

namespace offroad {

ENG_REGISTER_COMPONENT(GarageButton);

// Without a garage, or for a car that is not owned, the selection stays as it was. The rebuild
// must come last, since it destroys the listed tiles, this one included. The choice is stored only
// when SpawnCarAndOpenDoor runs.
void GarageButton::SelectCar() {
  GarageEntryPoint* g = GarageEntryPoint::obj.get();
  if (!g || !ownership::IsCarOwned(id)) return;
  g->selectedCar = id;
  g->UpdateButtonsData();
}

}  // namespace offroad
