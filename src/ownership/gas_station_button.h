#pragma once
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class GameObject;
class Text;
}  // namespace eng

namespace offroad {

class VehicleController;

// On the refuel button: 10 litres a second on the physics step while held.
class GasStationButton : public eng::Behaviour {
 public:
  static constexpr float kLitresPerSecond = 10;
  eng::Ref<VehicleController> vc;
  eng::Ref<eng::Text> buttonText;
  eng::Ref<eng::GameObject> closeButton;
  bool refuelCar = false;

  void OnEnable() override;
  void FixedUpdate() override;
  void RefuelCar();
  void StopRefuelCar();

  template <class V>
  void Visit(V& v) {
    v.field("buttonText", buttonText);
    v.field("closeButton", closeButton);
    v.method("RefuelCar", &GasStationButton::RefuelCar);
    v.method("StopRefuelCar", &GasStationButton::StopRefuelCar);
  }

 private:
  void TutorialStep();
};

}  // namespace offroad
