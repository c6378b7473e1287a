#include "world/traffic_component.h"

#include <cmath>

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/physics/rigidbody.h"
#include "platform/traffic/traffic_system.h"
#include "player_car/spawn_car.h"
#include "world/game_time.h"
#include "world/road_network.h"

namespace offroad {

ENG_REGISTER_COMPONENT(TrafficComponent);
ENG_STATIC_RESET([] { TrafficComponent::obj = nullptr; });

namespace {
bool g_allowed = true;
constexpr float kAsphaltSpeed = 12;  // m/s, about 43 km/h through town and between
constexpr float kDirtSpeed = 7;
constexpr float kCorridorHalfWidth = 2.6f;  // a car's width and a half
constexpr float kLookAheadTime = 1.5f;     // seconds
constexpr float kMeetDistance = 4.0f;      // metres between centres that count as meeting
}  // namespace

bool InCorridor(const eng::Vector3& rel, const eng::Vector3& dir, float dist) {
  const float along = rel.x * dir.x + rel.z * dir.z;
  const float side = std::fabs(rel.x * dir.z - rel.z * dir.x);
  return along > -1 && along < dist + 2.5f && side < kCorridorHalfWidth && std::fabs(rel.y) < 4;
}

void SetTrafficAllowed(bool allowed) { g_allowed = allowed; }
bool TrafficAllowed() { return g_allowed; }

TrafficComponent::TrafficComponent() : system_(std::make_unique<eng::TrafficSystem>()) {}
TrafficComponent::~TrafficComponent() = default;

void TrafficComponent::Awake() { obj = this; }

void TrafficComponent::OnDestroy() {
  if (obj.get() == this) obj = nullptr;
}

void TrafficComponent::Start() {
  if (GameTime::obj) UpdateVehicleLights(GameTime::obj->CheckIfNeedLights());
}

void TrafficComponent::InitializeTrafficComponent(int count) {
  std::vector<std::vector<eng::Vector3>> roads;
  std::vector<float> widths, speeds;
  if (RoadNetwork* net = RoadNetwork::obj.get()) {
    for (const auto& r : net->all()) {
      roads.push_back(r.points);
      widths.push_back(r.width);
      speeds.push_back(r.kind == "dirt" ? kDirtSpeed : kAsphaltSpeed);
    }
  }
  system_->SetLanes(eng::TrafficSystem::LanesFromRoads(roads, widths, speeds));
  eng::TrafficSettings s;
  s.minDistanceToAdd = minDistanceToAdd;
  s.distanceToRemove = distanceToRemove;
  s.greenLightTime = greenLightTime;
  s.yellowLightTime = yellowLightTime;
  const int n = count != 0 ? count : nrOfVehicles;
  system_->Initialize(player.get(), TrafficAllowed() ? n : 0, vehiclePool, s);
  // The player's car is what a traffic car must never push: it stops while
  // the car is in the corridor ahead of it (other traffic keeps its lane's gaps).
  system_->obstacleAhead = [](const eng::Vector3& from, const eng::Vector3& dir, float dist, eng::GameObject*) {
    SpawnCar* spawn = SpawnCar::obj.get();
    eng::GameObject* car = spawn ? spawn->createdCar.get() : nullptr;
    if (!car || !car->activeInHierarchy()) return false;
    // Where it is and where it will be in a moment: a car crossing in front
    // is seen before it is in the way.
    const eng::Vector3 rel = car->transform()->position() - from;
    eng::Vector3 v(0, 0, 0);
    if (auto* rb = car->GetComponent<eng::Rigidbody>()) v = rb->velocity();
    if (InCorridor(rel, dir, dist) || InCorridor(rel + v * kLookAheadTime, dir, dist)) return true;
    // Paths that meet: the car on its way and the traffic car on its lane at
    // the speed its look-ahead tells, sampled over the next moments.
    const float speed = eng::Mathf::Max(0.0f, (dist - 4) / 1.5f);
    for (float t = 0.25f; t <= kLookAheadTime + 1e-3f; t += 0.25f) {
      const eng::Vector3 d = rel + v * t - dir * eng::Mathf::Min(speed * t, dist);
      if (d.x * d.x + d.z * d.z < kMeetDistance * kMeetDistance) return true;
    }
    return false;
  };
}

void TrafficComponent::SetCamera() { system_->SetFocus(player.get()); }

void TrafficComponent::SetDensity(int count) {
  if (TrafficAllowed()) system_->SetDensity(count);
}

void TrafficComponent::DisableAreaWaypoints(const eng::Vector3& p, int radius) { system_->DisableArea(p, float(radius)); }
void TrafficComponent::EnableAreaWaypoints(const eng::Vector3& p, int radius) { system_->EnableArea(p, float(radius)); }
void TrafficComponent::UpdateVehicleLights(bool on) { system_->SetLights(on); }

void TrafficComponent::Update() { system_->Step(eng::Time::deltaTime); }

std::string TrafficStatus() {
  TrafficComponent* t = TrafficComponent::obj.get();
  if (!t || !t->initialised) return {};
  return "traffic=" + std::to_string(t->system().activeCount());
}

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
