#pragma once
// The adapter to the traffic simulation; the simulation arrives with the
// world's traffic.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Transform;
}

namespace offroad {

class TrafficComponent : public eng::Behaviour {
 public:
  static inline eng::Ref<TrafficComponent> obj;

  eng::Ref<eng::Transform> player;  // the focus the traffic keeps around
  bool initialised = false;
  int nrOfVehicles = 10;
  int vehicleCount = 0;  // vehicles asked for at initialisation
  bool vehicleLightsOn = false;  // what the traffic's lights were last told

  void Awake() override;
  void InitializeTrafficComponent(int count);
  void SetCamera();
  void UpdateVehicleLights(bool on) { vehicleLightsOn = on; }

  template <class V>
  void Visit(V& v) {
    v.field("nrOfVehicles", nrOfVehicles);
  }
};

// Moves the traffic focus; the first call starts the traffic with `count`
// vehicles (0: nrOfVehicles). Callers check TrafficComponent::obj first.
void RetargetTraffic(eng::Transform* target, int count);

}  // namespace offroad
