#pragma once
// A row of the results' scoreboard: pops in after its own delay.
#include "platform/core/component.h"

namespace offroad {

class FinishPlayerScoresElement : public eng::Behaviour {
 public:
  float delay = 0;
  void Start() override;
  template <class V>
  void Visit(V& v) {
    v.field("delay", delay);
  }
};

}  // namespace offroad
