#pragma once
// A place traffic must not pass (a mission point): a traffic car entering
// its trigger switches the area's waypoints off until that car is gone.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Transform;
}

namespace offroad {

class DisableAreaWaypoints : public eng::Behaviour {
 public:
  static constexpr float kReleaseDistance = 10;
  int radius = 20;
  bool triggered = false;
  eng::Ref<eng::Transform> traffic;

  void OnTriggerEnter(eng::Collider* other) override;
  void Update() override;

  template <class V>
  void Visit(V& v) {
    v.field("radius", radius);
  }
};

}  // namespace offroad
