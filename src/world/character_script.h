#pragma once
// A world character that has served (the mission engine sets needDelete)
// leaves once the player's car is more than 100 m away.
#include "platform/core/component.h"

namespace offroad {

class CharacterScript : public eng::Behaviour {
 public:
  static constexpr float kLeaveDistance = 100;
  bool needDelete = false;
  void Update() override;
  template <class V>
  void Visit(V& v) {
    v.field("needDelete", needDelete);
  }
};

}  // namespace offroad
