#pragma once
#include <functional>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/ui/controls.h"

namespace offroad {

// Forwards the touches on an object to callbacks set at run time (the
// on-screen wheel registers its press, drag and release this way).
class TouchRelay : public eng::Behaviour, public eng::PointerHandler {
 public:
  std::function<void(const eng::PointerEventData&)> onPress, onDrag, onRelease;
  void OnPointerDown(const eng::PointerEventData& e) override {
    if (onPress) onPress(e);
  }
  void OnDrag(const eng::PointerEventData& e) override {
    if (onDrag) onDrag(e);
  }
  void OnPointerUp(const eng::PointerEventData& e) override {
    if (onRelease) onRelease(e);
  }
  template <class V>
  void Visit(V&) {}
};

}  // namespace offroad
