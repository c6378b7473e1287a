/*
 * Plain data: two colours and two flags, all four passed through Visit. The class overrides no
 * frame callbacks, so it does nothing by itself.
 */
#pragma once
// A light colour kept with a car template.
#include "platform/core/component.h"
#include "platform/math/mathf.h"

namespace offroad {

class CarLights : public eng::Behaviour {
 public:
  eng::Color emissionColor{0, 0, 0, 1}, lastEmissionColor{0, 0, 0, 1};
  bool mainColor = false, lastMainColor = false;

  template <class V>
  void Visit(V& v) {
    v.field("emissionColor", emissionColor);
    v.field("lastEmissionColor", lastEmissionColor);
    v.field("mainColor", mainColor);
    v.field("lastMainColor", lastMainColor);
  }
};

}  // namespace offroad
