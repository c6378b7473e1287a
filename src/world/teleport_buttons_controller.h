#pragma once
// The teleport offer of the marker popup: by gems, hidden below 5 gems.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class GameObject;
}

namespace offroad {

class TeleportButtonsController : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> teleportByAdButton;
  eng::Ref<eng::GameObject> teleportByGemsButton;

  void OnEnable() override;

  template <class V>
  void Visit(V& v) {
    v.field("teleportByAdButton", teleportByAdButton);
    v.field("teleportByGemsButton", teleportByGemsButton);
  }
};

}  // namespace offroad
