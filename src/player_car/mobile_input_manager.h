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

}  // namespace offroad

ENG_ENUM_NAMES(offroad::MobileInputManager::InputType, "Accelerometer", "SteeringWheel", "Buttons");
