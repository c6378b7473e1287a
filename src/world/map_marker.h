#pragma once
// A point of interest on the map (a mission point, a venue, a gas station, a
// search area). The marker canvas gives every enabled marker an icon on the
// map and, while `showIndicator` is on, an on-screen indicator with the
// distance to it.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/mathf.h"

namespace eng {
class Transform;
}

namespace offroad {

class MapMarker : public eng::Behaviour {
 public:
  bool showIndicator = false;
  // Where a teleport to this marker puts the car; empty: the marker itself.
  eng::Ref<eng::Transform> teleportPoint;
  // The icon: its template is built as "MinimapPrefab_<iconKind>".
  std::string iconKind = "Point";
  eng::Color iconColor{0.95f, 0.8f, 0.2f, 1};
  std::string iconLabel;
  // A search area's extent in metres, drawn as the big icon; 0 for none.
  float areaRadius = 0;

  void OnEnable() override;
  void OnDisable() override;

  // Every enabled marker, in the order they were enabled.
  static std::vector<MapMarker*> Enabled();

  template <class V>
  void Visit(V& v) {
    v.field("showIndicator", showIndicator);
    v.field("teleportPoint", teleportPoint);
    v.field("iconKind", iconKind);
    v.field("iconColor", iconColor);
    v.field("iconLabel", iconLabel);
    v.field("areaRadius", areaRadius);
  }
};

}  // namespace offroad
