#pragma once
// Marks an exhaust that is under water, for its smoke.
#include "platform/core/component.h"

namespace offroad {

class ExhaustWaterCheck : public eng::Behaviour {
 public:
  bool ifWater = false;

  void OnTriggerEnter(eng::Collider* other) override;
  void OnTriggerExit(eng::Collider* other) override;

  template <class V>
  void Visit(V& v) {
    v.field("ifWater", ifWater);
  }
};

}  // namespace offroad
