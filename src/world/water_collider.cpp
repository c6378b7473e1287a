/*
 * Drives a splash emitter from the trigger collider the part has entered. Entering stores the
 * collider, Update acts on it while it is tagged as water, and leaving the water clears it and
 * stops the spray. An instance with heightTrigger set leaves its emitter alone and sets the shared
 * carUnderWater instead, which silences instances that have disableUnderWater.
 */
#include "world/water_collider.h"

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "platform/math/mathf.h"
#include "platform/physics/collider.h"
#include "platform/render/particles.h"
#include "vehicle/vehicle_controller.h"

namespace offroad {

ENG_REGISTER_COMPONENT(WaterCollider);
ENG_STATIC_RESET([] { WaterCollider::carUnderWater = false; });

using eng::Mathf;

void WaterCollider::OnEnable() {
  ps = gameObject()->GetComponent<eng::ParticleSystem>();
  psExists = ps;
  // A controller assigned in the scene data wins over the search through the parents.
  if (!vc) vc = gameObject()->GetComponentInParent<VehicleController>();
}

void WaterCollider::SetEmission(bool on) {
  if (eng::ParticleSystem* p = ps.get()) p->emission.enabled = on;
}

void WaterCollider::Update() {
  eng::Collider* c = enteredCollider.get();
  if (!c || c->gameObject()->tag != "Water") return;
  if (heightTrigger) {
    carUnderWater = true;
    return;
  }
  VehicleController* car = vc.get();
  const bool forward = car && car->ForwardVelocity() > 0;
  if ((!carUnderWater || !disableUnderWater) && (!disableInReverse || forward)) {
    eng::ParticleSystem* p = ps.get();
    // onePass limits the restart to the first spraying frame; restarting every frame would keep
    // cutting the effect short.
    if (!onePass) {
      SetEmission(true);
      if (p) p->Restart();
      onePass = true;
    }
    const float wheelSpeed = car ? car->WheelSpeed() : 0;
    if (p) {
      // With the default limits, wheel speed 0 gives 5, 0.2 gives 30, and 0.4 or more is held at
      // 60.
      p->emission.rateOverTime = Mathf::Clamp(maxEmissionRate * 2.5f * wheelSpeed, minEmissionRate, maxEmissionRate);
      // Both kinds play at normal speed at wheel speed 10; wheel emitters go on rising to 1.5 at
      // speed 15.
      p->main.simulationSpeed = wheelParticle ? Mathf::Clamp(wheelSpeed * 0.1f, 0.5f, 1.5f)
                                              : Mathf::Clamp(wheelSpeed * 0.1f, 0.2f, 1.0f);
      p->main.startColor = eng::Color(1, 1, 1, Mathf::Clamp(wheelSpeed / 10, 0.35f, 1.0f));
    }
  } else if (carUnderWater && disableUnderWater) {
    onePass = false;
    SetEmission(false);
  }
}

void WaterCollider::OnTriggerExit(eng::Collider* other) {
  if (!other || other->gameObject()->tag != "Water") return;
  if (heightTrigger) {
    if (carUnderWater) {
      carUnderWater = false;
      enteredCollider = nullptr;
      onePass = false;
    }
    return;
  }
  SetEmission(false);
  enteredCollider = nullptr;
  onePass = false;
}

}  // namespace offroad
