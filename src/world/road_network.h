#pragma once
// The road network: one collider per road, tagged "Road" (asphalt) or
// "DirtRoad", built when the object wakes from the centre lines that worldgen
// writes (assets/<roads>.json). The same centre lines are the waypoints
// traffic follows.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/mathf.h"
#include "world/world_files.h"

namespace offroad {

using eng::Color;
using eng::Mathf;
using eng::Vector3;

class RoadNetwork : public eng::Behaviour {
 public:
  static inline eng::Ref<RoadNetwork> obj;

  using Road = RoadLine;

  std::string roads = "world/roads";

  void Awake() override;
  void OnDestroy() override;

  const std::vector<Road>& all() const { return roads_; }
  // The waypoint nearest to a world point, with its road; false without roads.
  bool NearestWaypoint(const eng::Vector3& p, const Road*& road, size_t& index) const;

  template <class V>
  void Visit(V& v) {
    v.field("roads", roads);
  }

 private:
  bool Load(std::string& error);
  // The road as the player sees it, on the road's object.
  static void AddSurface(eng::GameObject* go, const Road& road, const std::vector<Vector3>& verts,
                         const std::vector<int>& tris);
  static constexpr float kSurfaceLift = 0.04f;
  std::vector<Road> roads_;
};

}  // namespace offroad
