#pragma once
// The point the map centres on: the player's car while the big map is not
// being looked at, wherever the pan put it while it is.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class GameObject;
}

namespace offroad {

class PlayerOnMapIndicator : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> mapPanel;
  void Update() override;

  template <class V>
  void Visit(V& v) {
    v.field("mapPanel", mapPanel);
  }
};

}  // namespace offroad
