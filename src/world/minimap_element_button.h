#pragma once
#include "platform/core/component.h"

namespace offroad {

// One marker's button on the map.
class MinimapElementButton : public eng::Behaviour {
 public:
  // Mirrors the marker's indicator on the big map; the map fills this in.
  void UpdateIndicatorDisplayed() {}

  template <class V>
  void Visit(V& v) {
    v.method("UpdateIndicatorDisplayed", &MinimapElementButton::UpdateIndicatorDisplayed);
  }
};

}  // namespace offroad
