#pragma once
// The home garage's camera volume: the car cameras read where the car is.
// The garage flow itself comes with the home garage.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace offroad {

class GarageCameraTrigger : public eng::Behaviour {
 public:
  static inline eng::Ref<GarageCameraTrigger> obj;
  bool carInGarage = false;      // a car is inside while no mission is active
  bool spawnedInGarage = false;  // the game started with the car parked ("InGarage" 1)
  bool dontNeedLights = false;

  void Awake() override;

  template <class V>
  void Visit(V& v) {
    v.field("carInGarage", carInGarage);
    v.field("spawnedInGarage", spawnedInGarage);
  }
};

}  // namespace offroad
