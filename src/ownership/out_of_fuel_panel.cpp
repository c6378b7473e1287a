/*
 * Handles the ways out of an empty tank. RequestFuel fills the tank for gems, while the two
 * evacuation methods move the car to a gas station. OnEnable must run before each use of the
 * panel, since it finds the vehicle and allows a new purchase. Buying fuel and going to the
 * nearest station both close the panel, call for an interstitial, restore the car settings button
 * and log an event.
 */
#include "ownership/out_of_fuel_panel.h"

#include <cmath>
#include <limits>
#include <string>

#include "missions/mission_points.h"
#include "missions/missions_controller.h"
#include "ownership/car_service_controller.h"
#include "ownership/fuel_controller.h"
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

using namespace gas_station;

ENG_REGISTER_COMPONENT(OutOfFuelPanel);

// --- out of fuel ---

void OutOfFuelPanel::OnEnable() {
  vc = venue::PlayerVehicle();
  requested_ = false;
  // The button's state is set once per showing; RequestFuel checks the balance again for itself. A
  // balance of exactly 15 is enough.
  if (requestFuelButton) requestFuelButton->interactable = Gems() >= kRefuelGems;
}

void OutOfFuelPanel::RequestFuel() {
  // One charge per empty tank, however often the button is pressed.
  if (requested_ || Gems() < kRefuelGems) return;
  if (!vc) vc = venue::PlayerVehicle();
  // Leaves before requested_ is set and before gems are taken, so a missing vehicle costs nothing
  // and the player can try again.
  if (!vc) return;
  requested_ = true;
  vc->fuel.amount = vc->fuel.capacity;
  // A test drive gets its fuel, but nothing about the car is saved.
  if (!TestDriveController::IsTestDriveActive()) {
    venue::SaveCarState(*vc->transform(), 1, vc->fuel.amount);
    venue::MoveSpawnPoint();
    venue::MarkNeedSync();
  }
  gameObject()->SetActive(false);
  SubtractGems(kRefuelGems);
  eng::Resources::UnloadUnusedAssets();
  venue::WatchInterstitial();
  venue::RestoreCarSettingsButton();
  eng::IAnalytics::Get().LogEvent("RequestFuelByGems");
}

void OutOfFuelPanel::EvacuateCarToNearestGasStation() {
  gameObject()->SetActive(false);
  if (FuelController::obj) FuelController::obj->teleported = true;
  venue::WatchInterstitial();
  MissionsController* mc = MissionsController::obj.get();
  eng::GameObject* car = venue::PlayerCar();
  if (mc && car) {
    const eng::Vector3 at = car->transform()->position();
    eng::Transform* best = nullptr;
    // Starts at infinity so that the first station present becomes the best so far.
    float bestD = std::numeric_limits<float>::infinity();
    for (auto& s : mc->gasStations) {
      // Entries in the list may be null and are skipped.
      if (!s) continue;
      const float d = eng::Vec3::Distance(s->position(), at);
      if (d < bestD) bestD = d, best = s.get();  // ties keep the earlier station
    }
    if (best) venue::PlaceCarOnGround(car, *best);
  }
  venue::RestoreCarSettingsButton();
  eng::IAnalytics::Get().LogEvent("EvacuateToGasStation");
}

// The initial point is the first entry of gasStations, with no search by distance. If the list is
// empty or that entry is null, the car stays put. The panel is left open.
void OutOfFuelPanel::EvacuateCarToInitialPoint() {
  MissionsController* mc = MissionsController::obj.get();
  if (mc && !mc->gasStations.empty() && mc->gasStations[0]) venue::PlaceCar(venue::PlayerCar(), *mc->gasStations[0]);
}

}  // namespace offroad
