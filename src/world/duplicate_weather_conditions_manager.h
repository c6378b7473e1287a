#pragma once
// Racing levels: a duplicate level has no rain unless it asks for it.
#include "platform/core/component.h"

namespace offroad {

class DuplicateWeatherConditionsManager : public eng::Behaviour {
 public:
  bool needRainInDuplicate = false;
  void Awake() override;
  template <class V>
  void Visit(V& v) {
    v.field("needRainInDuplicate", needRainInDuplicate);
  }
};

}  // namespace offroad
