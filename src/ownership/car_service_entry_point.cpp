#include "ownership/car_service_entry_point.h"

#include "missions/missions_controller.h"
#include "ownership/car_service_controller.h"
#include "ownership/fuel_controller.h"
#include "ownership/test_drive_controller.h"
#include "ownership/venue_links.h"
#include "platform/anim/animator.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "platform/core/transform.h"
#include "player_car/spawn_car.h"
#include "shell/core/keys.h"
#include "shell/main_game_manager.h"
#include "shell/core/show.h"
#include "vehicle/vehicle_controller.h"

namespace offroad {

ENG_REGISTER_COMPONENT(CarServiceEntryPoint);
ENG_STATIC_RESET([] { CarServiceEntryPoint::obj = nullptr; });

namespace {
constexpr float kRearmDistance = 10;
}

void CarServiceEntryPoint::Awake() { obj = this; }

void CarServiceEntryPoint::OnTriggerEnter(eng::Collider* other) {
  if (!car_.Enter(other) || TestDriveController::IsTestDriveActive() || !armed_) return;
  DriveIn();
}

void CarServiceEntryPoint::OnTriggerExit(eng::Collider* other) { car_.Exit(other); }

void CarServiceEntryPoint::Update() {
  // Left in front of the door, inside the trigger: it serves again once the car drove off.
  if (armed_ || !pointToSpawnCar) return;
  eng::GameObject* car = venue::PlayerCar();
  if (car && eng::Vec3::Distance(car->transform()->position(), pointToSpawnCar->position()) > kRearmDistance) {
    armed_ = true;
    car_.Clear();
  }
}

void CarServiceEntryPoint::DriveIn() {
  MainGameManager* m = MainGameManager::obj.get();
  SpawnCar* sc = SpawnCar::obj.get();
  VehicleController* vc = venue::PlayerVehicle();
  if (inside_ || !m || !sc || !vc) return;
  inside_ = true;
  sc->inCarService = true;
  if (CarServiceController::obj && CarServiceController::obj->doorAnimator)
    CarServiceController::obj->doorAnimator->SetTrigger("CloseDoor");
  venue::SetCarSettingsInteractable(false);
  venue::SetMobileControlsShown(false);
  if (carInServicePosition) venue::PlaceCar(venue::PlayerCar(), *carInServicePosition);
  vc->input.SetHandbrake(1);
  // Saved in front of the door with a full tank.
  vc->fuel.amount = vc->fuel.capacity;
  if (pointToSpawnCar) {
    venue::SaveCarState(*pointToSpawnCar, 0, vc->fuel.capacity);
    venue::MoveSpawnPoint();
  }
  venue::MarkNeedSync();
  if (FuelController::obj) FuelController::obj->HideNoFuel(false);
  Show(m->map.get(), false);
  Show(m->carServiceMenu.get(), true);
  if (CarServiceController* s = CarServiceController::obj.get()) {
    s->UpdateButtonsWheelUpgrade();
    s->UpdateButtonsEngineUpgrade();
  }
}

void CarServiceEntryPoint::OpenDoor() {
  MainGameManager* m = MainGameManager::obj.get();
  SpawnCar* sc = SpawnCar::obj.get();
  if (!inside_ || !m || !sc) return;
  inside_ = false;
  armed_ = false;
  Show(m->carServiceMenu.get(), false);
  venue::SetCarSettingsInteractable(true);
  if (pointToSpawnCar) venue::PlaceCar(venue::PlayerCar(), *pointToSpawnCar);
  if (CarServiceController::obj && CarServiceController::obj->doorAnimator)
    CarServiceController::obj->doorAnimator->SetTrigger("OpenDoor");
  venue::SetMobileControlsShown(true);
  sc->inCarService = false;
  if (VehicleController* vc = venue::PlayerVehicle()) {
    vc->input.SetHandbrake(0);
    vc->fuel.amount = vc->fuel.capacity;
  }
  venue::WatchInterstitial();
  if (MissionsController::obj && MissionsController::obj->IsMissionActive(2)) {
    Show(m->laundryTutorialPanel0.get(), true);
    Show(m->newTask.get(), true);
  }
  venue::SetMinimapAfterVenue();
}

}  // namespace offroad
