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
#include "shell/keys.h"
#include "vehicle/vehicle_changer.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/wheel_controller.h"

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(MobileInputManager);
ENG_REGISTER_COMPONENT(TouchRelay);
ENG_REGISTER_COMPONENT(SteeringWheel);
ENG_REGISTER_COMPONENT(SteeringButton);
ENG_REGISTER_COMPONENT(WheelsVibrationController);
ENG_STATIC_RESET([] {
  MobileInputManager::obj = nullptr;
  WheelsVibrationController::obj = nullptr;
});

// ---------------------------------------------------------------- MobileInputManager

MobileInputManager::InputType MobileInputManager::InputTypeFromStored(int controlsType) {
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
  if (vehicleChanger) vehicleController = vehicleChanger->ActiveVehicleController();
  VehicleController* car = vehicleController;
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
      car->input.SetHorizontal(std::clamp(Input::acceleration().x * tiltSensitivity, -1.0f, 1.0f));
      if (needUpdate) {
        needUpdate = false;
        showButtons(false);
      }
      break;
    case InputType::Buttons:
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
  if (steeringWheel && steeringWheel->steeringWheelGraphic) {
    GameObject* wheel = steeringWheel->gameObject();
    const bool want = inputType == InputType::SteeringWheel;
    if (wheel->activeSelf() != want) wheel->SetActive(want);
  }
}

// ---------------------------------------------------------------- SteeringWheel

void SteeringWheel::Start() {
  Graphic* g = steeringWheelGraphic;
  if (!g) return;
  rectT = g->gameObject()->GetComponent<RectTransform>();
  TouchRelay* relay = g->gameObject()->GetComponent<TouchRelay>();
  if (!relay) relay = g->gameObject()->AddComponent<TouchRelay>();
  Ref<SteeringWheel> self = this;
  relay->onPress = [self](const PointerEventData& e) {
    if (self) self->PressEvent(e.position);
  };
  relay->onDrag = [self](const PointerEventData& e) {
    if (self) self->DragEvent(e.position);
  };
  relay->onRelease = [self](const PointerEventData& e) {
    if (self) self->ReleaseEvent(e.position);
  };
  if (rectT) {
    auto c = rectT->GetWorldCorners();
    centerPoint = Vector2(c[0].x + (c[2].x - c[0].x) / 2, c[2].y - (c[2].y - c[0].y) / 2);
  }
}

float SteeringWheel::AngleOf(const Vector2& p) const {
  const Vector2 d = p - centerPoint;
  if (d.x * d.x + d.y * d.y < 1e-10f) return 0;
  return Vec2::Angle(Vector2(0, 1), d);
}

void SteeringWheel::PressEvent(const Vector2& position) {
  wheelBeingHeld = true;
  wheelPrevAngle = AngleOf(position);
}

void SteeringWheel::DragEvent(const Vector2& position) {
  const float angle = AngleOf(position);
  if (Vec2::Distance(position, centerPoint) > 20) {
    if (position.x > centerPoint.x)
      wheelAngle += angle - wheelPrevAngle;
    else
      wheelAngle -= angle - wheelPrevAngle;
  }
  wheelAngle = std::clamp(wheelAngle, -maximumSteeringAngle, maximumSteeringAngle);
  wheelPrevAngle = angle;
}

void SteeringWheel::ReleaseEvent(const Vector2& position) {
  DragEvent(position);
  wheelBeingHeld = false;
}

void SteeringWheel::Update() {
  if (!wheelBeingHeld && !Mathf::Approximately(0, wheelAngle)) {
    const float step = returnToCenterSpeed * float(Time::deltaTime);
    if (step > std::fabs(wheelAngle))
      wheelAngle = 0;
    else
      wheelAngle += wheelAngle > 0 ? -step : step;
  }
  if (Graphic* g = steeringWheelGraphic) g->transform()->SetLocalEulerAngles(Vector3(0, 0, -wheelAngle));
}

// ---------------------------------------------------------------- SteeringButton

void SteeringButton::Update() {
  MobileInputManager* m = MobileInputManager::obj;
  if (!m) return;
  if (steerLeftButton)
    steering ? m->SteerLeftOn() : m->SteerLeftOff();
  else
    steering ? m->SteerRightOn() : m->SteerRightOff();
}

// ---------------------------------------------------------------- WheelsVibrationController

void WheelsVibrationController::Awake() { obj = this; }

void WheelsVibrationController::Start() { CheckVibrationEnabled(); }

void WheelsVibrationController::CheckVibrationEnabled() { vibrationEnabled = keys::VibrationEnabled.Get() > 0; }

void WheelsVibrationController::FixedUpdate() {
  if (!vibrationEnabled || World::Get().activeScene().name == "MainMenu") return;
  auto over = [](WheelController* w) { return w ? w->spring.overflow : 0.0f; };
  Sample(float(Time::fixedDeltaTime), over(fl), over(fr), over(rl), over(rr));
}

void WheelsVibrationController::Sample(float dt, float ofl, float ofr, float orl, float orr) {
  vibrationTimer += dt;
  if (vibrationTimer < kWindow) {
    const float front = std::max(ofl, ofr);
    const float rear = std::max(orl, orr);
    if (front > 0 && rear > 0) {
      finalOverflow += std::max(front, rear);
      ++overflowTimes;
    } else {
      if (front > 0) finalOverflow += front, ++overflowTimes;
      if (rear > 0) finalOverflow += rear, ++overflowTimes;
    }
    return;
  }
  if (overflowTimes > 0 && finalOverflow / float(overflowTimes) > 0) Vibrate(finalOverflow / float(overflowTimes));
  vibrationTimer = 0;
  overflowTimes = 0;
  finalOverflow = 0;
}

void WheelsVibrationController::Vibrate(float strength) {
  if (strength < 0.02f)
    IHaptics::Get().LightImpact();
  else if (strength < 0.04f)
    IHaptics::Get().MediumImpact();
  else
    IHaptics::Get().HeavyImpact();
}

}  // namespace offroad
