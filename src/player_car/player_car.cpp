/*
 * Reaches the player's car through the SpawnCar singleton and passes saving on to SaveCarState.
 * The lookups accept a missing spawner, so callers must be ready for null.
 */
#include "player_car/player_car.h"

#include "platform/core/gameobject.h"
#include "platform/core/world.h"
#include "player_car/check_point_manager.h"
#include "player_car/spawn_car.h"
#include "shell/core/keys.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/vehicle_host.h"

namespace offroad {

eng::GameObject* PlayerCar::Object() { return SpawnCar::obj ? SpawnCar::obj->createdCar.get() : nullptr; }

VehicleController* PlayerCar::SpawnedVehicle() { return SpawnCar::obj ? SpawnCar::obj->vc.get() : nullptr; }

VehicleController* PlayerCar::Vehicle() {
  if (VehicleController* vc = SpawnedVehicle()) return vc;
  // Covers the time when the car object exists but the spawner has not yet set its vc.
  eng::GameObject* car = Object();
  return car ? car->GetComponent<VehicleController>() : nullptr;
}

// Goes from the narrowest source to the widest, with the scene-wide search last; the result is
// still null if that finds nothing.
VehicleController* PlayerCar::FindVehicle() {
  if (eng::GameObject* car = Object())
    if (auto* vc = car->GetComponentInChildren<VehicleController>()) return vc;
  if (VehicleHost::current)
    if (VehicleController* vc = VehicleHost::current->PlayerCar()) return vc;
  return eng::FindObjectOfType<VehicleController>();
}

float PlayerCar::Fuel() {
  VehicleController* vc = Vehicle();
  // The stored level is used only when no controller is found; a live car's amount wins even if it
  // is 0.
  return vc ? vc->fuel.amount : keys::FuelLevel.Get();
}

bool PlayerCar::InVenue() {
  SpawnCar* s = SpawnCar::obj;
  return s && (s->inShop || s->inGarage || s->inCarService);
}

void PlayerCar::SaveState(const eng::Transform& pose, float lift, float fuel, bool inGarage) {
  SaveCarState::Save(&pose, lift, fuel, inGarage);
}

void PlayerCar::SavePose(const eng::Transform& pose, float lift) { SaveCarState::SavePose(&pose, lift); }

void PlayerCar::MoveSpawnPoint() {
  // Without a checkpoint manager the spawn point stays where it is.
  if (CheckPointManager::obj) CheckPointManager::obj->UpdateSpawnPoint();
}

}  // namespace offroad
