#pragma once
// On the player's car: without shadows the wheels cast one ray each, and the
// headlights show lamp meshes at the lower shadow levels and volumetric
// beams at the higher ones.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace offroad {

class VehicleController;

class PhysicsQualityDependFromSettings : public eng::Behaviour {
 public:
  static inline eng::Ref<PhysicsQualityDependFromSettings> obj;
  eng::Ref<VehicleController> vc;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void ApplyPhysicsQuality();

  template <class V>
  void Visit(V& v) {
    v.method("ApplyPhysicsQuality", &PhysicsQualityDependFromSettings::ApplyPhysicsQuality);
  }
};

}  // namespace offroad
