#pragma once
// A point of interest on the map. The map and its markers complete this.
#include "platform/core/component.h"

namespace offroad {

class MapMarker : public eng::Behaviour {
 public:
  bool showIndicator = false;  // the "go here" badge on the big map

  template <class V>
  void Visit(V& v) {
    v.field("showIndicator", showIndicator);
  }
};

}  // namespace offroad
