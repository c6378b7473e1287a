#pragma once
// The desktop keyboard, mouse and pad driver that feeds the driven car's
// input record.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflect.h"
#include "vehicle/vehicle_common.h"

namespace offroad {

class VehicleChanger;
class VehicleController;

class DesktopInputManager : public eng::Behaviour {
 public:
  // Input reaches the car in the frame it is read; after the touch controls,
  // so held keys win over them.
  static constexpr int kExecutionOrder = -40;
  enum class InputType : int32_t { Standard = 0, Mouse = 1, MouseSteer = 2 };
  enum class VerticalInputType : int32_t { Standard = 0, ZeroToOne = 1, Composite = 2 };

  InputType inputType = InputType::Standard;
  VerticalInputType verticalInputType = VerticalInputType::Standard;
  Ref<VehicleChanger> vehicleChanger;
  Ref<VehicleController> vehicleController;
  float vertical = 0;
  float horizontal = 0;
  bool stopCar = false;

  void Start() override;
  void Update() override;

  template <class V>
  void Visit(V& v) {
    v.field("inputType", inputType);
    v.field("verticalInputType", verticalInputType);
    v.field("vehicleChanger", vehicleChanger);
    v.field("vehicleController", vehicleController);
    v.field("stopCar", stopCar);
  }

 private:
  bool Has(const char* axis) const;
  bool Pressed(const char* axis, int fallbackKey) const;
  std::vector<std::string> axes_;
  bool warnedFlip_ = false;
  bool keysDriving_ = false;  // steering or pedal keys were held last frame
  bool handbrakeHeld_ = false;  // the handbrake key was held last frame
};

float GetMouseHorizontal();
float GetMouseVertical();

}  // namespace offroad

ENG_ENUM_NAMES(offroad::DesktopInputManager::InputType, "Standard", "Mouse", "MouseSteer");
ENG_ENUM_NAMES(offroad::DesktopInputManager::VerticalInputType, "Standard", "ZeroToOne", "Composite");
