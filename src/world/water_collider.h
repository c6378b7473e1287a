#pragma once
// A splash emitter on a car part: sprays while the part is in water, harder
// with the wheels' speed; a height trigger only tells that the car is under.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Collider;
class ParticleSystem;
}  // namespace eng

namespace offroad {

class VehicleController;

class WaterCollider : public eng::Behaviour {
 public:
  bool heightTrigger = false;
  bool wheelParticle = false;
  static inline bool carUnderWater = false;
  eng::Ref<eng::ParticleSystem> ps;
  bool psExists = false;
  float minEmissionRate = 5, maxEmissionRate = 60;
  bool disableInReverse = false;
  bool disableUnderWater = false;
  bool onePass = false;
  eng::Ref<eng::Collider> enteredCollider;
  eng::Ref<VehicleController> vc;

  void OnEnable() override;
  void Update() override;
  void OnTriggerEnter(eng::Collider* other) override { enteredCollider = other; }
  void OnTriggerExit(eng::Collider* other) override;

  template <class V>
  void Visit(V& v) {
    v.field("heightTrigger", heightTrigger);
    v.field("wheelParticle", wheelParticle);
    v.field("minEmissionRate", minEmissionRate);
    v.field("maxEmissionRate", maxEmissionRate);
    v.field("disableInReverse", disableInReverse);
    v.field("disableUnderWater", disableUnderWater);
    v.field("vc", vc);
  }

 private:
  void SetEmission(bool on);
};

}  // namespace offroad
