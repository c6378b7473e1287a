/*
 * Fills the player's tank step by step once the refuel button is pressed, and completes the
 * tutorial's gas station mission when the tank is full. OnEnable remembers the vehicle and decides
 * whether there is room, RefuelCar starts the filling, and FixedUpdate adds fuel until it calls
 * StopRefuelCar and TutorialStep. FuelController also calls OnEnable directly when the station
 * panel opens, so the vehicle is looked up afresh.
 */
#include "ownership/gas_station_button.h"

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

ENG_REGISTER_COMPONENT(GasStationButton);

// --- refuelling ---

void GasStationButton::OnEnable() {
  refuelCar = false;
  VehicleController* car = venue::PlayerVehicle();
  vc = car;
  auto* button = GetComponent<eng::Button>();
  const bool room = car && car->fuel.amount < car->fuel.capacity;
  if (room) {
    SetLabel(buttonText.get(), "hold_to_refuel");
  } else {
    SetEnabled(false);
    SetLabel(buttonText.get(), "fuel_tank_full");
  }
  if (button) button->interactable = room;
}

// Relies on the vehicle found by OnEnable. The close button stays hidden until FixedUpdate has
// filled the tank.
void GasStationButton::RefuelCar() {
  if (!enabled() || !vc) return;
  refuelCar = true;
  if (auto* button = GetComponent<eng::Button>()) button->interactable = false;
  if (SoundController::obj) SoundController::obj->PlayRefuelSound();
  SetLabel(buttonText.get(), "refueling");
  Show(closeButton.get(), false);
}

void GasStationButton::FixedUpdate() {
  if (!refuelCar || !vc) return;
  Fuel& fuel = vc->fuel;
  // Scaling by the step length keeps the rate independent of it: with steps of 0.02 s, 50 of them
  // add one second's worth of kLitresPerSecond.
  fuel.amount += kLitresPerSecond * eng::Time::fixedDeltaTime;
  if (fuel.capacity <= fuel.amount) {
    fuel.amount = fuel.capacity;  // never past the tank
    // Written directly because FuelController::Update ignores differences of up to 1 and could
    // leave the needles just short of full.
    if (FuelController* f = FuelController::obj.get()) SetBoth(*f, fuel.capacity);
    // Called after the amount is capped, so the state that gets saved holds the exact capacity.
    StopRefuelCar();
    SetLabel(buttonText.get(), "fuel_tank_full");
    TutorialStep();
    Show(closeButton.get(), true);
  }
  if (FuelController::obj) FuelController::obj->teleported = false;
}

// Neither a UFO chase nor a test drive may overwrite the saved car state; the refuel sound is
// stopped regardless.
void GasStationButton::StopRefuelCar() {
  refuelCar = false;
  if (!UfoChaseRuns() && !TestDriveController::IsTestDriveActive()) {
    venue::SaveCarStateFromCar();
    venue::MarkNeedSync();
  }
  if (SoundController::obj) SoundController::obj->StopRefuelSound();
}

void GasStationButton::TutorialStep() {
  MissionsController* mc = MissionsController::obj.get();
  // A test car's tank is no progress.
  if (!mc || !mc->IsMissionActive(1) || TestDriveController::IsTestDriveActive()) return;
  // Mission 1 is completed and its key set before mission 2 is initialised; the service door and
  // the map markers follow.
  mc->CompleteMission(1);
  keys::GasStationPassed.Set();
  mc->InitializeMission(2);
  if (CarServiceController::obj && CarServiceController::obj->doorAnimator)
    CarServiceController::obj->doorAnimator->SetTrigger("OpenDoor");
  MainGameManager* m = MainGameManager::obj.get();
  if (m) {
    // Starts at 1, so the first entry is left as it is, and a list with fewer than two entries is
    // skipped entirely.
    for (size_t i = 1; i < m->carServiceObjects.size(); ++i) {
      eng::GameObject* o = m->carServiceObjects[i].get();
      if (!o) continue;
      o->SetActive(true);
      if (auto* marker = o->GetComponent<MapMarker>()) marker->showIndicator = true;
    }
    m->CheckLocker();
    Show(m->openBigMapButton.get(), true);
  }
  mc->MissionCompletedNotification(1, false);
  if (m) Show(m->newTask.get(), true);
  eng::IAnalytics::Get().SetUserProperty("GasStationPassed", "true");
}

}  // namespace offroad
