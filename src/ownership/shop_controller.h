#pragma once
// The car shop; the shell shows or hides its entry trigger.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class GameObject;
}

namespace offroad {

class ShopController : public eng::Behaviour {
 public:
  static inline eng::Ref<ShopController> obj;
  eng::Ref<eng::GameObject> enterShopPoint;

  void Awake() override;

  template <class V>
  void Visit(V& v) {
    v.field("enterShopPoint", enterShopPoint);
  }
};

}  // namespace offroad
