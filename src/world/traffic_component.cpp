#include "world/traffic_component.h"

#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"

namespace offroad {

ENG_REGISTER_COMPONENT(TrafficComponent);
ENG_STATIC_RESET([] { TrafficComponent::obj = nullptr; });

void TrafficComponent::Awake() { obj = this; }

void TrafficComponent::InitializeTrafficComponent(int count) { vehicleCount = count > 0 ? count : nrOfVehicles; }

void TrafficComponent::SetCamera() {}

void RetargetTraffic(eng::Transform* target, int count) {
  TrafficComponent* t = TrafficComponent::obj.get();
  if (!t) return;
  t->player = target;
  if (!t->initialised) {
    t->initialised = true;
    t->InitializeTrafficComponent(count);
  } else {
    t->SetCamera();
  }
}

}  // namespace offroad
