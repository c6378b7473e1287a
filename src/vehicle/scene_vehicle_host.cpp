/*
 * Publishes this component as the global vehicle host when it wakes and withdraws it on
 * destruction; a host that is already set keeps its place.
 */
#include "vehicle/scene_vehicle_host.h"

#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "platform/log/log.h"
#include "vehicle/vehicle_controller.h"

namespace offroad {

void SceneVehicleHost::Awake() {
  if (VehicleHost::current && VehicleHost::current != this) {
    eng::Log::Warning("A vehicle host is already set; the scene's host is not used.");
    return;
  }
  VehicleHost::current = this;
}

void SceneVehicleHost::OnDestroy() {
  // A host that was turned away in Awake must not clear the one in use.
  if (VehicleHost::current == this) VehicleHost::current = nullptr;
}

ENG_REGISTER_COMPONENT(SceneVehicleHost);
ENG_STATIC_RESET([] { VehicleHost::current = nullptr; });

}  // namespace offroad
