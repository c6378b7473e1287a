/*
 * Swaps between the car's own cameras and the service's fixed camera as the car enters and leaves
 * the forecourt, and hides two driving buttons meanwhile. The CameraChanger found on entry is
 * kept, and both the exit and CarServiceEntryPoint work on it. While the cabin view is on, neither
 * trigger handler swaps cameras.
 */
#include "ownership/car_service_entry_point_controller.h"

#include "ownership/test_drive_controller.h"
#include "ownership/venue_links.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "platform/physics/collider.h"
#include "player_car/camera_changer.h"
#include "player_car/game_ui_manager.h"
#include "shell/core/show.h"

namespace offroad {

ENG_REGISTER_COMPONENT(CarServiceEntryPointController);
ENG_STATIC_RESET([] { CarServiceEntryPointController::obj = nullptr; });

namespace {
void ShowDrivingButtons(bool shown) {
  GameUIManager* ui = GameUIManager::obj.get();
  if (!ui) return;
  for (eng::GameObject* b : {ui->ChangeCameraButton.get(), ui->MoveCarButton.get()})
    if (b && IsShown(b) != shown) Show(b, shown);
}
}  // namespace

void CarServiceEntryPointController::Awake() { obj = this; }

void CarServiceEntryPointController::OnDestroy() {
  // Clears the shared reference only if it still points here, so a newer instance that has taken
  // over stays registered.
  if (obj.get() == this) obj = nullptr;
}

bool CarServiceEntryPointController::CabinCameraOn() const {
  // Also false before a car has come in, as cameraChanger is first set on entry.
  return cameraChanger && cameraChanger->currentCamera == kCabinCamera;
}

void CarServiceEntryPointController::EnableCarServiceCamera() { Show(carServiceCamera.get(), true); }

void CarServiceEntryPointController::DisableCarServiceCamera() { Show(carServiceCamera.get(), false); }

void CarServiceEntryPointController::OnTriggerEnter(eng::Collider* other) {
  if (!car_.Enter(other)) return;
  // Tested after Enter, so car_ stays up to date during a test drive although the view and buttons
  // are left alone.
  if (TestDriveController::IsTestDriveActive()) {
    DisableCarServiceCamera();
    return;
  }
  ShowDrivingButtons(false);
  eng::GameObject* car = venue::PlayerCar();
  cameraChanger = car ? car->GetComponentInChildren<CameraChanger>(true) : nullptr;
  if (cameraChanger && !CabinCameraOn()) {
    EnableCarServiceCamera();
    cameraChanger->DisableAllCameras();
  }
}

void CarServiceEntryPointController::OnTriggerExit(eng::Collider* other) {
  if (!car_.Exit(other)) return;
  if (TestDriveController::IsTestDriveActive()) {
    DisableCarServiceCamera();
    return;
  }
  ShowDrivingButtons(true);
  if (cameraChanger && !CabinCameraOn()) {
    cameraChanger->DisableAllCamerasExceptCurrent();
    DisableCarServiceCamera();
  }
  Show(carServiceEntryPoint.get(), true);
  if (carServiceEntryPointCollider) carServiceEntryPointCollider->SetEnabled(true);
}

}  // namespace offroad
