#pragma once
// The fuel gauge. The tutorial sets the HUD gauge; the fuel logic comes with
// the gas stations.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Slider;
}

namespace offroad {

class FuelController : public eng::Behaviour {
 public:
  static inline eng::Ref<FuelController> obj;
  eng::Ref<eng::Slider> fuelSlider;  // the HUD gauge
  bool mediumLowFuelPlayed = false;
  bool lowFuelPlayed = false;

  void Awake() override;

  template <class V>
  void Visit(V& v) {
    v.field("fuelSlider", fuelSlider);
  }
};

}  // namespace offroad
