/*
 * Turns HUD button calls and the chosen way of steering into input on the active vehicle.
 * Throttle, brake, light and engine handlers act on the vehicle at once, while the steering
 * buttons only store a value that Update combines and writes each frame. Update first picks the
 * vehicle, then lets stopCar override everything, and only then steers. CheckControlsType must run
 * again after the stored setting changes; it raises needUpdate, which Update uses up when it shows
 * or hides the steering buttons.
 */
#include "player_car/mobile_input_manager.h"

#include <algorithm>
#include <cmath>

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/services/haptics.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "player_car/camera_changer.h"
#include "shell/core/keys.h"
#include "vehicle/vehicle_changer.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/wheel_controller.h"
#include "player_car/steering_wheel.h"

namespace offroad {

using namespace eng;

ENG_REGISTER_COMPONENT(MobileInputManager);
// obj is static and outlives the component it points to, so it is cleared here and set again by
// the next Awake.
ENG_STATIC_RESET([] {
  MobileInputManager::obj = nullptr;
});

// ---------------------------------------------------------------- MobileInputManager

MobileInputManager::InputType MobileInputManager::InputTypeFromStored(int controlsType) {
  // The stored numbers are not the enum's values: stored 0 means Buttons, which is 2 in the enum,
  // and stored 1 means Accelerometer, which is 0. A plain cast would pick the wrong type.
  if (controlsType == 0) return InputType::Buttons;
  if (controlsType == 1) return InputType::Accelerometer;
  return InputType::SteeringWheel;
}

void MobileInputManager::Awake() { obj = this; }

void MobileInputManager::Start() { CheckControlsType(); }

void MobileInputManager::CheckControlsType() {
  inputType = InputTypeFromStored(keys::ControlsType.Get());
  needUpdate = true;
}

// Throttle and brake share one axis, 1 against -1, so the latest call decides its value.
void MobileInputManager::ThrottleDown() {
  if (vehicleController) vehicleController->input.SetVertical(1);
}
void MobileInputManager::ThrottleUp() {
  if (vehicleController) vehicleController->input.SetVertical(0);
}
void MobileInputManager::BrakeDown() {
  if (vehicleController) vehicleController->input.SetVertical(-1);
}
void MobileInputManager::BrakeUp() {
  if (vehicleController) vehicleController->input.SetVertical(0);
}
void MobileInputManager::ToggleHighBeams() {
  if (vehicleController) vehicleController->input.fullBeamLights = !vehicleController->input.fullBeamLights;
}
void MobileInputManager::ToggleLowBeams() {
  if (vehicleController) vehicleController->input.lowBeamLights = !vehicleController->input.lowBeamLights;
}
void MobileInputManager::TrailerAttachDetach() {
  if (vehicleController) vehicleController->input.trailerAttachDetach = !vehicleController->input.trailerAttachDetach;
}

void MobileInputManager::EngineStartStop() {
  if (!vehicleController) return;
  if (vehicleController->engine.IsRunning())
    vehicleController->engine.Stop();
  else
    vehicleController->engine.Start();
}

void MobileInputManager::ChangeVehicle() {
  if (!vehicleChanger) {
    Log::Warning("Vehicle Changer object is null.");
    return;
  }
  vehicleChanger->ChangeVehicle(vehicleChanger->currentIndex + 1);
}

void MobileInputManager::ChangeCamera() {
  if (!vehicleController) return;
  if (CameraChanger* c = vehicleController->gameObject()->GetComponentInChildren<CameraChanger>(true)) c->NextCamera();
}

void MobileInputManager::Update() {
  // With a changer assigned, the controller is replaced every frame, even by null; without one,
  // the controller set from elsewhere stays.
  if (vehicleChanger) vehicleController = vehicleChanger->ActiveVehicleController();
  VehicleController* car = vehicleController;
  // The zeros are written again each frame, so a pedal pressed in between does not last. Returning
  // here also leaves needUpdate raised until the car is released.
  if (stopCar) {
    if (car) {
      car->input.SetVertical(0);
      car->input.SetHorizontal(0);
      car->input.SetHandbrake(1);
    }
    return;
  }
  if (!car) return;
  auto showButtons = [&](bool on) {
    for (auto& b : steeringButtons)
      if (b) b->SetActive(on);
  };
  switch (inputType) {
    case InputType::Accelerometer:
      // Tilt is scaled before clamping: at 1.5, a reading of 0.4 steers 0.6, and 0.8 gives 1.2,
      // cut to 1.
      car->input.SetHorizontal(std::clamp(Input::acceleration().x * tiltSensitivity, -1.0f, 1.0f));
      if (needUpdate) {
        needUpdate = false;
        showButtons(false);
      }
      break;
    case InputType::Buttons:
      // Left stores -1 and right stores 1, so holding both steers 0.
      car->input.SetHorizontal(float(std::clamp(steeringValueLeft + steeringValueRight, -1, 1)));
      if (needUpdate) {
        needUpdate = false;
        showButtons(true);
      }
      break;
    case InputType::SteeringWheel:
      if (steeringWheel)
        car->input.SetHorizontal(std::clamp(steeringWheel->GetClampedValue(), -1.0f, 1.0f));
      else
        Log::Warning("Steering Wheel is selected as input but no Steering Wheel has been assigned.");
      if (needUpdate) {
        needUpdate = false;
        showButtons(false);
      }
      break;
  }
  // Checked every frame without needUpdate, so the wheel also follows a direct change of
  // inputType; SetActive is called only when the state differs.
  if (steeringWheel && steeringWheel->steeringWheelGraphic) {
    GameObject* wheel = steeringWheel->gameObject();
    const bool want = inputType == InputType::SteeringWheel;
    if (wheel->activeSelf() != want) wheel->SetActive(want);
  }
}

}  // namespace offroad
