#pragma once
// The rain stays over the player: on the car, or on the main camera in the
// main menu. Only the position follows.
#include "platform/core/component.h"

namespace eng {
class Transform;
}

namespace offroad {

// Moves `t` to the player's car (the main camera in the main menu).
void FollowPlayer(eng::Transform* t);

class CarRainSpawn : public eng::Behaviour {
 public:
  void FixedUpdate() override;
  template <class V>
  void Visit(V&) {}
};

}  // namespace offroad
