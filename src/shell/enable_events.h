#pragma once
// Scene-wired calls when its object is shown or hidden.
#include "platform/core/component.h"
#include "platform/core/event.h"

namespace offroad {

class EnableEvents : public eng::Behaviour {
 public:
  eng::EventList<> onEnable;
  eng::EventList<> onDisable;

  void OnEnable() override { onEnable.Invoke(); }
  void OnDisable() override { onDisable.Invoke(); }

  template <class V>
  void Visit(V& v) {
    v.field("onEnable", onEnable);
    v.field("onDisable", onDisable);
  }
};

}  // namespace offroad
