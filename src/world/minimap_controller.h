#pragma once
// Keeps the player's icon drawn above every other icon of the map.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Transform;
}

namespace offroad {

class MinimapController : public eng::Behaviour {
 public:
  static inline eng::Ref<MinimapController> obj;
  eng::Ref<eng::Transform> playerIndicator;

  void Awake() override;
  void OnDestroy() override;
  void OnEnable() override;
  void Update() override;
  void SetIndexInHierarchy();

  template <class V>
  void Visit(V& v) {
    v.field("playerIndicator", playerIndicator);
    v.method("SetIndexInHierarchy", &MinimapController::SetIndexInHierarchy);
  }
};

}  // namespace offroad
