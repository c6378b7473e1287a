#pragma once
// The map's root: the zoom (larger is closer, kept in [0.1, 1]) and the
// transform the map centres on (the player's map indicator, which the big
// map's pan moves).
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/markers/marker_map.h"

namespace eng {
class Transform;
}

namespace offroad {

class MapMarkerSystem : public eng::Behaviour {
 public:
  static inline eng::Ref<MapMarkerSystem> obj;

  float minimapScale = 1;
  eng::Ref<eng::Transform> centre;
  // Metres per reference pixel of the map panel at zoom 1.
  float metresPerUnit = 1;

  void Awake() override;
  void OnDestroy() override;

  // The picture's world extent (the terrain's when there is one).
  eng::MarkerMapView View() const;
  eng::Vector2 CentreXZ() const;

  template <class V>
  void Visit(V& v) {
    v.field("minimapScale", minimapScale);
    v.field("centre", centre);
    v.field("metresPerUnit", metresPerUnit);
  }
};

}  // namespace offroad
