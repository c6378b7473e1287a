#pragma once
// The guiding arrows, shown only while remote configuration allows them.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class GameObject;
}

namespace offroad {

class NavigationArrows : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> arrowsParent;

  void OnEnable() override;
  void OnDisable() override;

  template <class V>
  void Visit(V& v) {
    v.field("arrowsParent", arrowsParent);
  }
};

}  // namespace offroad
