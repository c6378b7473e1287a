#pragma once
// Upgrades and setup on the player's car; pausing silences its engine sound.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class GameObject;
}

namespace offroad {

class VehicleUpgradeAndSetup : public eng::Behaviour {
 public:
  static inline eng::Ref<VehicleUpgradeAndSetup> obj;
  eng::Ref<eng::GameObject> currentEngineSound;

  void Awake() override;
  // Re-applies the fuel and engine additives to the car.
  void CheckAdditives();

  template <class V>
  void Visit(V& v) {
    v.field("currentEngineSound", currentEngineSound);
  }
};

}  // namespace offroad
