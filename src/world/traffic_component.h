#pragma once
// The game's adapter to the traffic simulation: the focus traffic keeps
// around, how many cars, their templates, the spawn and despawn distances,
// the light times, the switched-off areas and the cars' lights.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/mathf.h"

namespace eng {
class Prefab;
class Transform;
class TrafficSystem;
}  // namespace eng

namespace offroad {

class TrafficComponent : public eng::Behaviour {
 public:
  static inline eng::Ref<TrafficComponent> obj;

  eng::Ref<eng::Transform> player;  // the focus the traffic keeps around
  int nrOfVehicles = 1;
  std::vector<std::shared_ptr<eng::Prefab>> vehiclePool;
  float minDistanceToAdd = 100;
  float distanceToRemove = 150;
  float yellowLightTime = -1;
  float greenLightTime = -1;
  bool initialised = false;

  TrafficComponent();
  ~TrafficComponent() override;
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void InitializeTrafficComponent(int count);
  void SetCamera();
  void SetDensity(int count);
  void DisableAreaWaypoints(const eng::Vector3& position, int radius);
  void EnableAreaWaypoints(const eng::Vector3& position, int radius);
  void UpdateVehicleLights(bool on);

  eng::TrafficSystem& system() { return *system_; }

  template <class V>
  void Visit(V& v) {
    v.field("player", player);
    v.field("nrOfVehicles", nrOfVehicles);
    v.field("vehiclePool", vehiclePool);
    v.field("minDistanceToAdd", minDistanceToAdd);
    v.field("distanceToRemove", distanceToRemove);
    v.field("yellowLightTime", yellowLightTime);
    v.field("greenLightTime", greenLightTime);
    v.method("SetCamera", &TrafficComponent::SetCamera);
    v.method("SetDensity", &TrafficComponent::SetDensity);
    v.method("UpdateVehicleLights", &TrafficComponent::UpdateVehicleLights);
  }

 private:
  std::unique_ptr<eng::TrafficSystem> system_;
};

// Moves the traffic focus; the first call starts the traffic with `count`
// vehicles (0: nrOfVehicles). Callers check TrafficComponent::obj first.
void RetargetTraffic(eng::Transform* target, int count);
// Whether traffic may drive at all in this run (the runner keeps scripted
// drives clear of it).
void SetTrafficAllowed(bool allowed);
bool TrafficAllowed();
// Whether a point `rel` from a traffic car stands in its path: within `dist`
// ahead along the flat direction `dir` (unit) and a lane's width to either side.
bool InCorridor(const eng::Vector3& rel, const eng::Vector3& dir, float dist);
// "traffic=N" (cars on the roads) once traffic has started, else empty.
std::string TrafficStatus();

}  // namespace offroad
