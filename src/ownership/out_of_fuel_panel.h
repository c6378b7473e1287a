#pragma once
// The out-of-fuel rescue: fuel for gems, or the car towed to the nearest gas
// station or back to its start.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Button;
}  // namespace eng

namespace offroad {

class VehicleController;

class OutOfFuelPanel : public eng::Behaviour {
 public:
  static constexpr int kRefuelGems = 15;
  eng::Ref<eng::Button> requestFuelButton;
  eng::Ref<VehicleController> vc;

  void OnEnable() override;
  void RequestFuel();
  void EvacuateCarToNearestGasStation();
  void EvacuateCarToInitialPoint();

  template <class V>
  void Visit(V& v) {
    v.field("requestFuelButton", requestFuelButton);
    v.method("RequestFuel", &OutOfFuelPanel::RequestFuel);
    v.method("EvacuateCarToNearestGasStation", &OutOfFuelPanel::EvacuateCarToNearestGasStation);
    v.method("EvacuateCarToInitialPoint", &OutOfFuelPanel::EvacuateCarToInitialPoint);
  }

 private:
  bool requested_ = false;  // one charge per showing of the panel
};

}  // namespace offroad
