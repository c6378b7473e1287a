#pragma once
// The snow stays over the player, as the rain does (every frame).
#include "platform/core/component.h"

namespace offroad {

class CarSnowSpawn : public eng::Behaviour {
 public:
  void Update() override;
  template <class V>
  void Visit(V&) {}
};

}  // namespace offroad
