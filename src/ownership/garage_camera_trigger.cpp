/*
 * Switches between the garage camera and the car's own cameras as the player's car enters, stays
 * in and leaves a trigger volume. OnTriggerEnter remembers the collider and the car's camera
 * switcher, Update acts on them each frame, and Left undoes the state whether the car drove out or
 * vanished. Test drives cancel the garage view, and an active mission replaces it with a
 * disclaimer. GarageEntryPoint uses the same camera methods when it parks a car or lets one out.
 */
#include "ownership/garage_camera_trigger.h"

#include "ownership/shop_controller.h"
#include "ownership/test_drive_controller.h"
#include "ownership/venue_links.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "player_car/camera_changer.h"
#include "player_car/game_ui_manager.h"
#include "player_car/spawn_car.h"
#include "shell/core/keys.h"
#include "shell/core/show.h"
#include "shell/main_game_manager.h"
#include "vehicle/vehicle_controller.h"
#include "world/game_time.h"

namespace offroad {

ENG_REGISTER_COMPONENT(GarageCameraTrigger);
ENG_STATIC_RESET([] { GarageCameraTrigger::obj = nullptr; });

namespace {

void ShowButtons(bool shown) {
  if (GameUIManager* ui = GameUIManager::obj.get()) {
    Show(ui->ChangeCameraButton.get(), shown);
    Show(ui->MoveCarButton.get(), shown);
  }
}

CameraChanger* ChangerOf(eng::GameObject* car) {
  return car ? car->GetComponentInChildren<CameraChanger>(true) : nullptr;
}

}  // namespace

// A stored InGarage of 1 means the session begins parked, and SpawnCar is told so as well, if it
// already exists.
void GarageCameraTrigger::Awake() {
  obj = this;
  if (keys::InGarage.Get() == 1) {
    spawnedInGarage = true;
    if (SpawnCar::obj) SpawnCar::obj->inGarage = true;
  }
}

bool GarageCameraTrigger::GarageCameraOn() const { return IsShown(garageCamera.get()); }

// With no switcher known this is false, so a caller that needs to tell the two cases apart must
// test cameraChanger itself.
bool GarageCameraTrigger::CabinCameraOn() const {
  return cameraChanger && cameraChanger->currentCamera == kCabinCamera;
}

void GarageCameraTrigger::EnableGarageCamera() { Show(garageCamera.get(), true); }

void GarageCameraTrigger::DisableGarageCamera() { Show(garageCamera.get(), false); }

void GarageCameraTrigger::OnTriggerEnter(eng::Collider* other) {
  if (!car_.Enter(other)) return;
  // Set before the test drive check, so a test car's departure is handled by Left too.
  inside_ = true;
  enteredCollider = other;
  if (TestDriveController::IsTestDriveActive()) {
    enteredCollider = nullptr;
    carInGarage = false;
    DisableGarageCamera();
    return;
  }
  eng::GameObject* car = venue::PlayerCar();
  cameraChanger = ChangerOf(car);
  dontNeedLights = true;
  if (VehicleController* vc = venue::PlayerVehicle()) vc->effects.lights.headLights.TurnOff();
}

void GarageCameraTrigger::Update() {
  // A car destroyed inside (the garage swaps the parked one) never reports leaving.
  if (inside_ && !car_.Any()) {
    // Left clears inside_, so this path runs once per visit and not on every later frame.
    Left();
    return;
  }
  if (!enteredCollider) return;
  // Checked again here because a test drive can be active in a later frame than the one in which
  // the car entered.
  if (TestDriveController::IsTestDriveActive()) {
    enteredCollider = nullptr;
    carInGarage = false;
    if (GarageCameraOn()) DisableGarageCamera();
    return;
  }
  if (!shop::MissionActive()) {
    carInGarage = true;
    ShowButtons(false);
    // After a parked start the garage camera is held on whatever the car shows. Otherwise the
    // switch happens only from an outside camera and only while the garage camera is off, so the
    // car's cameras are not disabled anew each frame.
    if (spawnedInGarage) {
      EnableGarageCamera();
    } else if (cameraChanger && !CabinCameraOn() && !GarageCameraOn()) {
      EnableGarageCamera();
      cameraChanger->DisableAllCameras();
    }
  } else if (MainGameManager* m = MainGameManager::obj.get()) {
    Show(m->garageNotAvailableDisclaimer.get(), true);
  }
}

void GarageCameraTrigger::OnTriggerExit(eng::Collider* other) {
  if (car_.Exit(other)) Left();
}

// During a mission only the disclaimer is hidden and carInGarage keeps its value, as Update did
// not set it in that state either.
void GarageCameraTrigger::Left() {
  inside_ = false;
  car_.Clear();
  enteredCollider = nullptr;
  if (TestDriveController::IsTestDriveActive()) {
    carInGarage = false;
    dontNeedLights = false;
    DisableGarageCamera();
    return;
  }
  MainGameManager* m = MainGameManager::obj.get();
  if (!shop::MissionActive()) {
    carInGarage = false;
    // Driven out of a parked start: the garage held the camera whatever the
    // car showed, and holds it no longer.
    const bool parkedStart = spawnedInGarage;
    // The flag is cleared only after its copy is taken, because the camera choice below still
    // depends on how the visit began.
    spawnedInGarage = false;
    ShowButtons(true);
    // The parked car may be gone; the one that replaced it takes over.
    if (!cameraChanger) cameraChanger = ChangerOf(venue::PlayerCar());
    // A car that shows its cabin camera after an ordinary visit keeps it, and no camera is
    // switched here. After a parked start the car's current camera is restored in either case.
    // With no switcher at all, the garage camera is simply turned off.
    if (cameraChanger && (!CabinCameraOn() || parkedStart)) {
      cameraChanger->DisableAllCamerasExceptCurrent();
      DisableGarageCamera();
    } else if (!cameraChanger) {
      DisableGarageCamera();
    }
    Show(garageTrigger.get(), true);
    if (GameTime* t = GameTime::obj.get(); t && t->CheckIfNeedLights()) t->LightsOn();
  } else if (m) {
    Show(m->garageNotAvailableDisclaimer.get(), false);
  }
  venue::SetMinimapAfterVenue();
  dontNeedLights = false;
}

}  // namespace offroad
