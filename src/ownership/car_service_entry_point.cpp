/*
 * Runs a visit to the service as a small state machine polled from Update. DriveIn holds the car
 * and sets waitToCloseDoor; Waits then goes through door closed, fade in and fade out, each flag
 * handing over to the next, until the menu opens. OpenDoor ends the visit and undoes the hold.
 * inside_ spans the visit itself, while armed_ keeps the car that was just put down in front of
 * the door from starting another one.
 */
#include "ownership/car_service_entry_point.h"

#include "missions/missions_controller.h"
#include "ownership/car_service_camera.h"
#include "ownership/car_service_controller.h"
#include "ownership/car_service_entry_point_controller.h"
#include "ownership/fuel_controller.h"
#include "ownership/test_drive_controller.h"
#include "ownership/venue_links.h"
#include "platform/anim/animator.h"
#include "platform/core/gameobject.h"
#include "platform/core/resources.h"
#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "player_car/camera_changer.h"
#include "player_car/character_hands_controller.h"
#include "player_car/spawn_car.h"
#include "player_car/vehicle_upgrade_and_setup.h"
#include "shell/sound_controller.h"
#include "world/map_marker.h"
#include "shell/core/keys.h"
#include "shell/main_game_manager.h"
#include "shell/core/show.h"
#include "shell/fade_image.h"
#include "vehicle/vehicle_controller.h"

namespace offroad {

ENG_REGISTER_COMPONENT(CarServiceEntryPoint);
ENG_STATIC_RESET([] { CarServiceEntryPoint::obj = nullptr; });

namespace {
// The car must be farther than this from pointToSpawnCar before the drive-in serves again; exactly
// 10 is not enough.
constexpr float kRearmDistance = 10;

eng::Animator* Door() { return CarServiceController::obj ? CarServiceController::obj->doorAnimator.get() : nullptr; }

CarServiceEntryPointController* Approach(const CarServiceEntryPoint& e) {
  CarServiceEntryPointController* c = e.carPointEntryPointController.get();
  return c ? c : CarServiceEntryPointController::obj.get();
}

// The approach remembered the car's switcher; it shows the cabin camera.
bool CabinView(const CarServiceEntryPoint& e) {
  CarServiceEntryPointController* c = Approach(e);
  // True also guarantees that Approach is non-null and has a cameraChanger, which is why DriveIn
  // and OpenDoor use both without testing them.
  return c && c->CabinCameraOn();
}

// Null when neither the car nor the registered instance has a hood; the callers then skip the
// animation.
eng::Animator* Hood() {
  eng::GameObject* car = venue::PlayerCar();
  VehicleUpgradeAndSetup* u = car ? car->GetComponent<VehicleUpgradeAndSetup>() : nullptr;
  if (!u) u = VehicleUpgradeAndSetup::obj.get();
  return u ? u->hood.get() : nullptr;
}

CharacterHandsController* Driver() {
  eng::GameObject* car = venue::PlayerCar();
  CharacterHandsController* d = car ? car->GetComponentInChildren<CharacterHandsController>(true) : nullptr;
  return d ? d : CharacterHandsController::obj.get();
}
}  // namespace

void CarServiceEntryPoint::Awake() {
  obj = this;
  triggerCapsule = gameObject()->GetComponent<eng::Collider>();
}

void CarServiceEntryPoint::OnTriggerEnter(eng::Collider* other) {
  // Enter comes first in the condition so that car_ is told of the collider even when a test drive
  // or an unarmed trigger refuses the visit.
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
    // The trigger was disabled during the visit, so exits may not have been reported; colliders
    // still on record are dropped before it is enabled again.
    car_.Clear();
    if (triggerCapsule) triggerCapsule->SetEnabled(true);
  }
}

void CarServiceEntryPoint::DriveIn() {
  MainGameManager* m = MainGameManager::obj.get();
  SpawnCar* sc = SpawnCar::obj.get();
  VehicleController* vc = venue::PlayerVehicle();
  // Everything the hold needs is tested before the first change, so a refused drive-in leaves the
  // car untouched.
  if (inside_ || !m || !sc || !vc) return;
  inside_ = true;
  sc->inCarService = true;
  // From the cabin the service camera takes over only now, with the driver seen whole.
  if (CabinView(*this)) {
    CarServiceEntryPointController* approach = Approach(*this);
    // The service camera goes on before the car's cameras go off, so there is a view throughout.
    approach->EnableCarServiceCamera();
    approach->cameraChanger->DisableAllCameras();
    if (CharacterHandsController* d = Driver()) d->EnableCharacter();
  }
  eng::Animator* door = Door();
  if (door && !door->GetCurrentAnimatorStateInfo(0).IsName("IdleClosedDoor")) {
    // An opening asked for while it stood open would still be pending and
    // lift it again at once.
    door->ResetTrigger("OpenDoor");
    door->SetTrigger("CloseDoor");
    if (SoundController::obj) SoundController::obj->PlayCarServiceDoorClose();
  }
  // Starts at 1, so the marker of the first object is left as it is.
  for (size_t i = 1; i < m->carServiceObjects.size(); ++i)
    if (eng::GameObject* o = m->carServiceObjects[i].get())
      if (auto* marker = o->GetComponent<MapMarker>()) marker->showIndicator = false;
  // Held where it stopped while the door comes down.
  heldType_ = vc->transmission.transmissionType;
  vc->transmission.transmissionType = TransmissionType::Manual;
  vc->transmission.SetGear(0);
  vc->input.SetHandbrake(1);
  venue::SetMobileControlsShown(false);
  Show(meshRenderer.get(), false);
  waitToCloseDoor = true;
  armed_ = false;
  if (triggerCapsule) triggerCapsule->SetEnabled(false);
  Show(m->map.get(), false);
  venue::SetCarSettingsInteractable(false);
}

// Advances the visit by polling. The stages are separate ifs, not else-ifs, so one that finishes
// lets the next be tested in the same call; with no FadeImage, all three can pass in a single
// frame.
void CarServiceEntryPoint::Waits() {
  if (waitToCloseDoor) {
    eng::Animator* door = Door();
    // The wait ends on the animator's state and not on a timer. With no door assigned it ends at
    // once.
    if (door && !door->GetCurrentAnimatorStateInfo(0).IsName("IdleClosedDoor")) return;
    if (FadeImage* f = FadeImage::obj.get()) {
      f->gameObject()->SetActive(true);
      // The next stage waits for fadedIn, so a true left from an earlier fade would end that wait
      // before this fade has run.
      f->fadedIn = false;
      f->FadeIn();
    }
    if (carInServicePosition) venue::PlaceCar(venue::PlayerCar(), *carInServicePosition);
    waitToCloseDoor = false;
    waitToFadeIn = true;
    VehicleController* vc = venue::PlayerVehicle();
    // The same value goes to the tank and to the save, so the two agree; without a vehicle the
    // saved amount is 0.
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
    if (carServiceCameraAnimator) carServiceCameraAnimator->SetEnabled(true);
    if (f) {
      f->fadedIn = false;
      f->fadedOut = false;
      f->FadeOut();
    }
    waitToFadeOut = true;
    if (CarServiceController::obj) CarServiceController::obj->SetBuildingShadows(false);
  }
  if (waitToFadeOut) {
    FadeImage* f = FadeImage::obj.get();
    if (f && !f->fadedOut) return;
    waitToFadeOut = false;
    if (MainGameManager* m = MainGameManager::obj.get()) Show(m->carServiceMenu.get(), true);
    // Coins and purchases may have changed since the last visit, and the buttons do not follow
    // them by themselves.
    if (CarServiceController* s = CarServiceController::obj.get()) {
      s->UpdateButtonsWheelUpgrade();
      s->UpdateButtonsEngineUpgrade();
    }
  }
}

void CarServiceEntryPoint::OpenDoor() {
  MainGameManager* m = MainGameManager::obj.get();
  SpawnCar* sc = SpawnCar::obj.get();
  // Leaving is ignored until the menu stage is reached. Otherwise a pending stage of Waits would
  // still move the car onto the lift after it had left.
  if (!inside_ || !m || !sc || waitToCloseDoor || waitToFadeIn || waitToFadeOut) return;
  inside_ = false;
  // Update may have re-armed the drive-in during the visit if the lift is more than 10 units from
  // pointToSpawnCar. Cleared again, because the car is about to be put down there.
  armed_ = false;
  Show(m->carServiceMenu.get(), false);
  venue::SetCarSettingsInteractable(true);
  // The views end with the visit: the camera leaves the cabin, the bonnet shuts.
  if (CarServiceCamera* cam = CarServiceCamera::obj.get()) cam->HideInterior();
  RestoreCameraPosition();
  // A trigger sent to a bonnet already shut would stay pending and close it right after the next
  // opening.
  if (eng::Animator* hood = Hood(); hood && !hood->GetCurrentAnimatorStateInfo(0).IsName("ClosedHood")) CloseHood();
  if (CabinView(*this)) {
    CameraChanger* changer = Approach(*this)->cameraChanger.get();
    // The car's own camera is brought back before the service camera is switched off.
    changer->DisableAllCamerasExceptCurrent();
    changer->CheckIfInside();
    Approach(*this)->DisableCarServiceCamera();
  }
  if (pointToSpawnCar) venue::PlaceCar(venue::PlayerCar(), *pointToSpawnCar);
  if (eng::Animator* door = Door()) {
    // Drops a close request that was never consumed, so it cannot bring the door down again after
    // it opens.
    door->ResetTrigger("CloseDoor");
    door->SetTrigger("OpenDoor");
    if (SoundController::obj) SoundController::obj->PlayCarServiceDoorOpen();
  }
  venue::SetMobileControlsShown(true);
  sc->inCarService = false;
  if (VehicleController* vc = venue::PlayerVehicle()) {
    vc->input.SetHandbrake(0);
    vc->transmission.transmissionType = heldType_;
    // Filled a second time, so fuel used since the fill on the lift does not count.
    vc->fuel.amount = vc->fuel.capacity;
  }
  Show(meshRenderer.get(), true);
  venue::WatchInterstitial();
  if (MissionsController::obj && MissionsController::obj->IsMissionActive(2)) {
    Show(m->laundryTutorialPanel0.get(), true);
    Show(m->newTask.get(), true);
  }
  venue::SetMinimapAfterVenue();
  if (CarServiceController::obj) CarServiceController::obj->SetBuildingShadows(true);
}

void CarServiceEntryPoint::OpenHood() {
  if (eng::Animator* hood = Hood()) {
    // The opposite trigger is cleared first, so quick presses of both buttons leave just the
    // latest request pending.
    hood->ResetTrigger("CloseHood");
    hood->SetTrigger("OpenHood");
  }
}

void CarServiceEntryPoint::CloseHood() {
  if (eng::Animator* hood = Hood()) {
    hood->ResetTrigger("OpenHood");
    hood->SetTrigger("CloseHood");
  }
}

void CarServiceEntryPoint::RestoreCameraPosition() {
  // The animator is stopped before the pose is set, since a running one could write its own pose
  // over it. It also leads to the camera object, so without it nothing moves.
  if (carServiceCameraAnimator) carServiceCameraAnimator->SetEnabled(false);
  eng::GameObject* cam = carServiceCameraAnimator ? carServiceCameraAnimator->gameObject() : nullptr;
  if (cam && carServiceCameraBasePosition)
    cam->transform()->SetPositionAndRotation(carServiceCameraBasePosition->position(),
                                             carServiceCameraBasePosition->rotation());
}

}  // namespace offroad
