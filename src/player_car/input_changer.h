#pragma once
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "vehicle/modules/transmission.h"

namespace eng {
class GameObject;
}  // namespace eng

namespace offroad {

class MobileInputManager;

// Switches the touch input on when the scene starts.
class InputChanger : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> desktopInputManager;
  eng::Ref<MobileInputManager> mobileInputManager;

  void Start() override;

  template <class V>
  void Visit(V& v) {
    v.field("desktopInputManager", desktopInputManager);
    v.field("mobileInputManager", mobileInputManager);
  }
};

}  // namespace offroad
