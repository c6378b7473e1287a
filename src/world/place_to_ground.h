#pragma once
// An editor aid: drops an object onto the terrain under its renderers.
#include "platform/core/component.h"

namespace offroad {

class PlaceToGround : public eng::Behaviour {
 public:
  void PlaceToGroundByRay();
  template <class V>
  void Visit(V& v) {
    v.method("PlaceToGroundByRay", &PlaceToGround::PlaceToGroundByRay);
  }
};

}  // namespace offroad
