#pragma once
// The player's car and where it is. Spawning from the saved pose comes with
// the player-car subsystem.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class GameObject;
}

namespace offroad {

class SpawnCar : public eng::Behaviour {
 public:
  static inline eng::Ref<SpawnCar> obj;

  eng::Ref<eng::GameObject> createdCar;
  bool inShop = false;
  bool inGarage = false;
  bool inCarService = false;

  void Awake() override;
  // Creates the player's car at the stored pose.
  void SpawnCarAtPosition();

  template <class V>
  void Visit(V& v) {
    v.field("inShop", inShop);
    v.field("inGarage", inGarage);
    v.field("inCarService", inCarService);
    v.method("SpawnCarAtPosition", &SpawnCar::SpawnCarAtPosition);
  }
};

}  // namespace offroad
