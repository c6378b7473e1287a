#pragma once
// One owned toy in the car-setup window; choosing it hangs it in the slot
// being furnished (id -1 empties the slot).
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class GameObject;
}

namespace offroad {

class CarSetupWindow;

class ToyButton : public eng::Behaviour {
 public:
  int id = 0;
  eng::Ref<eng::GameObject> toyIsUsed;
  eng::Ref<CarSetupWindow> window;

  void ChooseToy();

  template <class V>
  void Visit(V& v) {
    v.field("id", id);
    v.field("toyIsUsed", toyIsUsed);
    v.field("window", window);
    v.method("ChooseToy", &ToyButton::ChooseToy);
  }
};

}  // namespace offroad
