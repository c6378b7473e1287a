#pragma once
// A VehicleHost that lives in a scene: it names the player's car, for scenes
// and tools that run the vehicle without the game around it.
#include "platform/core/component.h"
#include "vehicle/vehicle_common.h"
#include "vehicle/vehicle_host.h"

namespace offroad {

class SceneVehicleHost : public eng::Behaviour, public VehicleHost {
 public:
  Ref<VehicleController> playerCar;
  bool inWater = false;

  void Awake() override;
  void OnDestroy() override;
  VehicleController* PlayerCar() const override { return playerCar.get(); }
  bool InWater() const override { return inWater; }

  template <class V>
  void Visit(V& v) {
    v.field("playerCar", playerCar);
    v.field("inWater", inWater);
  }
};

}  // namespace offroad
