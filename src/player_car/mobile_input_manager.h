#pragma once
// Touch driving: throttle and brake buttons on one axis, and steering from two
// buttons, the device tilt or an on-screen wheel ("ControlsType"); and the
// haptic pulse when a car's suspension hits its end stops.
#include <functional>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/mathf.h"
#include "vehicle/vehicle_common.h"
#include "platform/ui/controls.h"

namespace eng {
class GameObject;
class Graphic;
class RectTransform;
}  // namespace eng

namespace offroad {

class VehicleChanger;
class VehicleController;
class WheelController;
class SteeringWheel;

class MobileInputManager : public eng::Behaviour {
 public:
  // The car reads its input in the frame it is written.
  static constexpr int kExecutionOrder = -50;
  enum class InputType : int32_t { Accelerometer = 0, SteeringWheel = 1, Buttons = 2 };

  static inline eng::Ref<MobileInputManager> obj;

  float steeringDirection = 0;
  InputType inputType = InputType::SteeringWheel;
  eng::Ref<SteeringWheel> steeringWheel;
  std::vector<eng::Ref<eng::GameObject>> steeringButtons;
  eng::Ref<VehicleChanger> vehicleChanger;
  eng::Ref<VehicleController> vehicleController;
  float tiltSensitivity = 1.5f;
  bool stopCar = false;  // a finished race holds the car
  bool needUpdate = false;
  int steeringValueLeft = 0;
  int steeringValueRight = 0;

  // "ControlsType": 0 buttons (also when missing), 1 tilt, anything else the wheel.
  static InputType InputTypeFromStored(int controlsType);

  void Awake() override;
  void Start() override;
  void Update() override;
  void CheckControlsType();

  void ThrottleDown();
  void ThrottleUp();
  void BrakeDown();
  void BrakeUp();
  void SteerLeftOn() { steeringValueLeft = -1; }
  void SteerLeftOff() { steeringValueLeft = 0; }
  void SteerRightOn() { steeringValueRight = 1; }
  void SteerRightOff() { steeringValueRight = 0; }
  void ToggleHighBeams();
  void ToggleLowBeams();
  void TrailerAttachDetach();
  void EngineStartStop();
  void ChangeVehicle();
  void ChangeCamera();

  template <class V>
  void Visit(V& v) {
    v.field("inputType", inputType);
    v.field("steeringWheel", steeringWheel);
    v.field("steeringButtons", steeringButtons);
    v.field("vehicleChanger", vehicleChanger);
    v.field("tiltSensitivity", tiltSensitivity);
    v.field("stopCar", stopCar);
    v.method("ThrottleDown", &MobileInputManager::ThrottleDown);
    v.method("ThrottleUp", &MobileInputManager::ThrottleUp);
    v.method("BrakeDown", &MobileInputManager::BrakeDown);
    v.method("BrakeUp", &MobileInputManager::BrakeUp);
    v.method("SteerLeftOn", &MobileInputManager::SteerLeftOn);
    v.method("SteerLeftOff", &MobileInputManager::SteerLeftOff);
    v.method("SteerRightOn", &MobileInputManager::SteerRightOn);
    v.method("SteerRightOff", &MobileInputManager::SteerRightOff);
    v.method("ToggleHighBeams", &MobileInputManager::ToggleHighBeams);
    v.method("ToggleLowBeams", &MobileInputManager::ToggleLowBeams);
    v.method("TrailerAttachDetach", &MobileInputManager::TrailerAttachDetach);
    v.method("EngineStartStop", &MobileInputManager::EngineStartStop);
    v.method("ChangeVehicle", &MobileInputManager::ChangeVehicle);
    v.method("ChangeCamera", &MobileInputManager::ChangeCamera);
    v.method("CheckControlsType", &MobileInputManager::CheckControlsType);
  }
};

// Forwards the touches on an object to callbacks set at run time (the
// on-screen wheel registers its press, drag and release this way).
class TouchRelay : public eng::Behaviour, public eng::PointerHandler {
 public:
  std::function<void(const eng::PointerEventData&)> onPress, onDrag, onRelease;
  void OnPointerDown(const eng::PointerEventData& e) override {
    if (onPress) onPress(e);
  }
  void OnDrag(const eng::PointerEventData& e) override {
    if (onDrag) onDrag(e);
  }
  void OnPointerUp(const eng::PointerEventData& e) override {
    if (onRelease) onRelease(e);
  }
  template <class V>
  void Visit(V&) {}
};

class SteeringWheel : public eng::Behaviour {
 public:
  eng::Ref<eng::Graphic> steeringWheelGraphic;
  eng::Ref<eng::RectTransform> rectT;
  Vector2 centerPoint{0, 0};
  float maximumSteeringAngle = 200;
  float returnToCenterSpeed = 400;
  float wheelAngle = 0;
  float wheelPrevAngle = 0;
  bool wheelBeingHeld = false;

  void Start() override;
  void Update() override;
  float GetClampedValue() const { return maximumSteeringAngle != 0 ? wheelAngle / maximumSteeringAngle : 0.0f; }
  // The unsigned angle of a screen point against screen up, 0..180.
  float AngleOf(const Vector2& screenPoint) const;
  void PressEvent(const Vector2& position);
  void DragEvent(const Vector2& position);
  void ReleaseEvent(const Vector2& position);

  template <class V>
  void Visit(V& v) {
    v.field("steeringWheelGraphic", steeringWheelGraphic);
    v.field("maximumSteeringAngle", maximumSteeringAngle);
    v.field("returnToCenterSpeed", returnToCenterSpeed);
  }
};

class SteeringButton : public eng::Behaviour {
 public:
  bool steerLeftButton = false;
  bool steering = false;

  void OnEnable() override { steering = false; }
  void Update() override;
  void Steer() { steering = true; }
  void Unsteer() { steering = false; }

  template <class V>
  void Visit(V& v) {
    v.field("steerLeftButton", steerLeftButton);
    v.method("Steer", &SteeringButton::Steer);
    v.method("Unsteer", &SteeringButton::Unsteer);
  }
};

class WheelsVibrationController : public eng::Behaviour {
 public:
  static inline eng::Ref<WheelsVibrationController> obj;
  static constexpr float kWindow = 0.05f;

  eng::Ref<WheelController> fl, fr, rl, rr;
  float vibrationTimer = 0;
  int overflowTimes = 0;
  float finalOverflow = 0;
  bool vibrationEnabled = true;

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void CheckVibrationEnabled();
  // One window step with the four wheels' overflows (front left, front
  // right, rear left, rear right).
  void Sample(float dt, float ofl, float ofr, float orl, float orr);
  static void Vibrate(float strength);

  template <class V>
  void Visit(V& v) {
    v.field("fl", fl);
    v.field("fr", fr);
    v.field("rl", rl);
    v.field("rr", rr);
    v.method("CheckVibrationEnabled", &WheelsVibrationController::CheckVibrationEnabled);
  }
};

}  // namespace offroad

ENG_ENUM_NAMES(offroad::MobileInputManager::InputType, "Accelerometer", "SteeringWheel", "Buttons");
