#pragma once
// The map's zoom: on the corner minimap it follows the car's speed (closer
// when slow); on the big map two moving fingers pinch it.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace offroad {

class MapMarkerSystem;

class MinimapScaleController : public eng::Behaviour {
 public:
  eng::Ref<MapMarkerSystem> mapMarkerSystem;  // on the same object when not set

  void Awake() override;
  void Update() override;

  // 0.8 standing still down to 0.1 from 40 m/s (speed is a magnitude).
  static float SpeedZoom(float speed);

  template <class V>
  void Visit(V& v) {
    v.field("mapMarkerSystem", mapMarkerSystem);
  }
};

}  // namespace offroad
