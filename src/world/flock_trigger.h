#pragma once
// A bird flock shown only while the player's car is within `radius`.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class GameObject;
}

namespace offroad {

class FlockTrigger : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> flockController;
  int radius = 150;
  void Update() override;
  template <class V>
  void Visit(V& v) {
    v.field("flockController", flockController);
    v.field("radius", radius);
  }
};

}  // namespace offroad
