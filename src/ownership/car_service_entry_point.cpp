#include "ownership/car_service_entry_point.h"

#include "missions/missions_controller.h"
#include "ownership/car_service_controller.h"
#include "ownership/fuel_controller.h"
#include "ownership/test_drive_controller.h"
#include "ownership/venue_links.h"
#include "platform/anim/animator.h"
#include "platform/core/gameobject.h"
#include "platform/core/resources.h"
#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "platform/core/transform.h"
#include "player_car/spawn_car.h"
#include "shell/core/keys.h"
#include "shell/main_game_manager.h"
#include "shell/core/show.h"
#include "shell/fade_image.h"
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
  Waits();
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
  eng::Animator* door = CarServiceController::obj ? CarServiceController::obj->doorAnimator.get() : nullptr;
  if (door && !door->GetCurrentAnimatorStateInfo(0).IsName("IdleClosedDoor")) {
    // An opening asked for while it stood open would still be pending and
    // lift it again at once.
    door->ResetTrigger("OpenDoor");
    door->SetTrigger("CloseDoor");
  }
  // Held where it stopped while the door comes down.
  heldType_ = vc->transmission.transmissionType;
  vc->transmission.transmissionType = TransmissionType::Manual;
  vc->transmission.SetGear(0);
  vc->input.SetHandbrake(1);
  venue::SetMobileControlsShown(false);
  Show(meshRenderer.get(), false);
  waitToCloseDoor = true;
  armed_ = false;
  Show(m->map.get(), false);
  venue::SetCarSettingsInteractable(false);
}

void CarServiceEntryPoint::Waits() {
  if (waitToCloseDoor) {
    eng::Animator* door = CarServiceController::obj ? CarServiceController::obj->doorAnimator.get() : nullptr;
    if (door && !door->GetCurrentAnimatorStateInfo(0).IsName("IdleClosedDoor")) return;
    if (FadeImage* f = FadeImage::obj.get()) {
      f->gameObject()->SetActive(true);
      f->fadedIn = false;
      f->FadeIn();
    }
    if (carInServicePosition) venue::PlaceCar(venue::PlayerCar(), *carInServicePosition);
    waitToCloseDoor = false;
    waitToFadeIn = true;
    VehicleController* vc = venue::PlayerVehicle();
    const float full = vc ? vc->fuel.capacity : 0;
    if (vc) vc->fuel.amount = full;
    // A game closed in the service resumes on the lift, full.
    if (pointToSaveCar) {
      venue::SaveCarState(*pointToSaveCar, 1, full);
      venue::MoveSpawnPoint();
    }
    venue::MarkNeedSync();
    eng::Resources::UnloadUnusedAssets();
    if (FuelController::obj) FuelController::obj->HideNoFuel(false);
  }
  if (waitToFadeIn) {
    FadeImage* f = FadeImage::obj.get();
    if (f && !f->fadedIn) return;
    waitToFadeIn = false;
    if (f) {
      f->fadedIn = false;
      f->fadedOut = false;
      f->FadeOut();
    }
    waitToFadeOut = true;
  }
  if (waitToFadeOut) {
    FadeImage* f = FadeImage::obj.get();
    if (f && !f->fadedOut) return;
    waitToFadeOut = false;
    if (MainGameManager* m = MainGameManager::obj.get()) Show(m->carServiceMenu.get(), true);
    if (CarServiceController* s = CarServiceController::obj.get()) {
      s->UpdateButtonsWheelUpgrade();
      s->UpdateButtonsEngineUpgrade();
    }
  }
}

void CarServiceEntryPoint::OpenDoor() {
  MainGameManager* m = MainGameManager::obj.get();
  SpawnCar* sc = SpawnCar::obj.get();
  if (!inside_ || !m || !sc || waitToCloseDoor || waitToFadeIn || waitToFadeOut) return;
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
    vc->transmission.transmissionType = heldType_;
    vc->fuel.amount = vc->fuel.capacity;
  }
  Show(meshRenderer.get(), true);
  venue::WatchInterstitial();
  if (MissionsController::obj && MissionsController::obj->IsMissionActive(2)) {
    Show(m->laundryTutorialPanel0.get(), true);
    Show(m->newTask.get(), true);
  }
  venue::SetMinimapAfterVenue();
}

}  // namespace offroad
