#pragma once
// A trigger on the track that shows the gates hint the first time a car
// drives through it.
#include "platform/core/component.h"

namespace offroad {

class HintScript : public eng::Behaviour {
 public:
  void OnTriggerEnter(eng::Collider* other) override;
  template <class V>
  void Visit(V&) {}
};

}  // namespace offroad
