#pragma once
// The car shop; the shell shows or hides its entry trigger.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class GameObject;
class Transform;
}

namespace offroad {

class ShopController : public eng::Behaviour {
 public:
  static inline eng::Ref<ShopController> obj;
  eng::Ref<eng::GameObject> enterShopPoint;
  eng::Ref<eng::Transform> nearShopCarPosition;  // a new player's first spawn
  eng::Ref<eng::GameObject> shopCamera;

  void Awake() override;

  template <class V>
  void Visit(V& v) {
    v.field("enterShopPoint", enterShopPoint);
    v.field("nearShopCarPosition", nearShopCarPosition);
    v.field("shopCamera", shopCamera);
  }
};

}  // namespace offroad
