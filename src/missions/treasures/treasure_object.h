#pragma once
// One treasure in the world, collected when the player's car drives into it.
#include "platform/core/component.h"

namespace offroad {

class TreasureObject : public eng::Behaviour {
 public:
  int id = 0;
  void OnTriggerEnter(eng::Collider* other) override;
  template <class V>
  void Visit(V& v) {
    v.field("id", id);
  }
};

}  // namespace offroad
