#pragma once
// Traffic around a focus: cars from a pool of templates drive the lanes of a
// road network (one each way per road, keeping right), keep their distance
// to the car ahead, stop for an obstacle, wait at red lights where lanes
// meet, keep out of switched-off areas, appear at the add distance and go
// back to the pool beyond the remove distance. Cars are kinematic movers:
// their transforms follow the lanes, and the physics world follows them.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/object.h"
#include "platform/math/mathf.h"

namespace eng {

class GameObject;
class Prefab;
class Transform;

struct TrafficLane {
  std::vector<Vector3> points;  // the lane's centre line, in driving order
  float speed = 12;             // m/s
};

struct TrafficSettings {
  float minDistanceToAdd = 100;
  float distanceToRemove = 150;
  // Light times in seconds; a negative time means no lights.
  float greenLightTime = -1;
  float yellowLightTime = -1;
  float gap = 8;            // metres kept to the car ahead, bumper to bumper
  float acceleration = 3;   // m/s^2
  float braking = 8;
  uint32_t seed = 1;
};

enum class TrafficLight { Green, Yellow, Red };

class TrafficSystem {
 public:
  struct Car {
    Ref<GameObject> go;
    bool active = false;
    int lane = 0;
    float s = 0;      // metres along the lane
    float speed = 0;  // m/s
    bool blocked = false;  // stopped for an obstacle, a light or an area
  };

  // Two lanes per road, each offset to its right by a quarter of the width.
  static std::vector<TrafficLane> LanesFromRoads(const std::vector<std::vector<Vector3>>& roads,
                                                 const std::vector<float>& widths, const std::vector<float>& speeds);

  void SetLanes(std::vector<TrafficLane> lanes);
  void Initialize(Transform* focus, int count, std::vector<std::shared_ptr<Prefab>> pool, const TrafficSettings& s);
  void SetFocus(Transform* focus) { focus_ = focus; }
  void SetDensity(int count) { density_ = count < 0 ? 0 : count; }
  void DisableArea(const Vector3& centre, float radius);
  void EnableArea(const Vector3& centre, float radius);
  void SetLights(bool on);
  void Step(float dt);
  // Sends every car back to the pool and forgets the pool (scene unload).
  void Clear();

  // True when something other than the car itself stands within `distance`
  // of `from` along `dir`. Unset: nothing is ever in the way.
  std::function<bool(const Vector3& from, const Vector3& dir, float distance, GameObject* self)> obstacleAhead;

  bool initialized() const { return initialized_; }
  int density() const { return density_; }
  int activeCount() const;
  const std::vector<Car>& cars() const { return cars_; }
  const std::vector<TrafficLane>& lanes() const { return lanes_; }
  bool lightsOn() const { return lightsOn_; }
  // The light at the end of a lane now.
  TrafficLight LightAt(int lane) const;
  bool InDisabledArea(const Vector3& p) const;
  Transform* focus() const { return focus_.get(); }
  Vector3 PositionOf(const Car& c) const;

 private:
  struct Link {
    int lane = -1;
    float s = 0;
  };
  struct Area {
    Vector3 centre;
    float radius;
  };
  void BuildLengths();
  void BuildLinks();
  bool TrySpawn();
  GameObject* TakeFromPool();
  void Place(Car& c);
  float Length(int lane) const { return lengths_[size_t(lane)].empty() ? 0 : lengths_[size_t(lane)].back(); }
  Vector3 At(int lane, float s, Vector3* dir = nullptr) const;

  std::vector<TrafficLane> lanes_;
  std::vector<std::vector<float>> lengths_;  // running length at each point
  std::vector<std::vector<Link>> links_;     // where a lane's end leads
  std::vector<Car> cars_;
  std::vector<std::shared_ptr<Prefab>> pool_;
  std::vector<Area> areas_;
  Ref<Transform> focus_;
  TrafficSettings settings_;
  int density_ = 0;
  bool initialized_ = false;
  bool lightsOn_ = false;
  double clock_ = 0;
  uint32_t rng_ = 1;
};

}  // namespace eng
