/*
 * Applies the stored shadow quality to the car's wheel rays and headlight visuals. Start must find
 * the VehicleController on the same object first, as ApplyPhysicsQuality does nothing without it.
 * The setting is read only inside that call, so a change takes effect when it is called again.
 */
#include "player_car/physics_quality_depend_from_settings.h"

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "platform/render/light.h"
#include "platform/render/renderer.h"
#include "platform/render/volumetric_beam.h"
#include "shell/core/keys.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/wheel_controller.h"

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(PhysicsQualityDependFromSettings);
ENG_STATIC_RESET([] { PhysicsQualityDependFromSettings::obj = nullptr; });

void PhysicsQualityDependFromSettings::Awake() { obj = this; }

void PhysicsQualityDependFromSettings::OnDestroy() {
  // If a newer instance has already taken obj in its Awake, destroying the older one must not
  // clear it.
  if (obj.get() == this) obj = nullptr;
}

void PhysicsQualityDependFromSettings::Start() {
  vc = gameObject()->GetComponent<VehicleController>();
  ApplyPhysicsQuality();
}

void PhysicsQualityDependFromSettings::ApplyPhysicsQuality() {
  VehicleController* car = vc.get();
  if (!car) return;
  const int q = keys::ShadowsQuality.Get();
  for (Wheel* w : car->Wheels())
    if (WheelController* wc = w ? w->wheelController.get() : nullptr) wc->singleRay = q == 3;
  for (const auto& l : car->effects.lights.headLights.lightSources) {
    Light* light = l.get();
    if (!light) continue;
    GameObject* go = light->gameObject();
    // The two tests are opposites, so a light with both parts shows just one: levels 0 and 1 give
    // the beam, 2 and 3 the lamp mesh.
    if (auto* lamp = go->GetComponent<MeshRenderer>()) lamp->SetEnabled(q > 1);
    if (auto* beam = go->GetComponent<VolumetricLightBeam>()) beam->SetEnabled(q < 2);
  }
}

}  // namespace offroad
