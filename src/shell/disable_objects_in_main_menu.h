#pragma once
// Objects a shared prefab carries that have no place in the main menu scene.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class GameObject;
}

namespace offroad {

class DisableObjectsInMainMenu : public eng::Behaviour {
 public:
  std::vector<eng::Ref<eng::GameObject>> objectsToDisable;

  void OnEnable() override;

  template <class V>
  void Visit(V& v) {
    v.field("objectsToDisable", objectsToDisable);
  }
};

}  // namespace offroad
