/*
 * Keeps track of whether the player's car is at a gas station and swaps the on-screen buttons to
 * match. A trigger event first goes through car_, and only a true answer lets it go further.
 * Entering then publishes this station in the static obj, sets onGasStationPoint and trades the
 * move-car button for the gas station one; leaving undoes those steps.
 */
#include "ownership/gas_station_point.h"

#include <cmath>
#include <limits>
#include <string>

#include "missions/mission_points.h"
#include "missions/missions_controller.h"
#include "ownership/car_service_controller.h"
#include "ownership/purchase_needed_panel.h"
#include "ownership/test_drive_controller.h"
#include "ownership/venue_links.h"
#include "platform/anim/animator.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/resources.h"
#include "platform/core/statics.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/localization/localization.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/services/analytics.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "player_car/spawn_car.h"
#include "player_car/vehicle_upgrade_and_setup.h"
#include "shell/core/keys.h"
#include "shell/core/show.h"
#include "shell/gems_controller.h"
#include "shell/main_game_manager.h"
#include "shell/my_real_time_played.h"
#include "shell/sound_controller.h"
#include "vehicle/vehicle_controller.h"
#include "world/map_marker.h"

namespace offroad {

ENG_REGISTER_COMPONENT(GasStationPoint);
// Both values are static and outlive a station component, so the reset returns them to the state
// of no station.
ENG_STATIC_RESET([] {
  GasStationPoint::obj = nullptr;
  GasStationPoint::onGasStationPoint = false;
});

// --- stations ---

void GasStationPoint::OnTriggerEnter(eng::Collider* other) {
  // A false answer from Enter ends the call before the shared state or the buttons are touched.
  if (!car_.Enter(other)) return;
  obj = this;
  onGasStationPoint = true;
  if (MainGameManager::obj) Show(MainGameManager::obj->buttonGasStation.get(), true);
  venue::SetMoveCarButtonShown(false);
}

void GasStationPoint::OnTriggerExit(eng::Collider* other) {
  if (!car_.Exit(other)) return;
  obj = nullptr;
  onGasStationPoint = false;
  if (MainGameManager::obj) Show(MainGameManager::obj->buttonGasStation.get(), false);
  venue::SetMoveCarButtonShown(true);
}

}  // namespace offroad
