#pragma once
// A text that greets the player by name.
#include "platform/core/component.h"

namespace offroad {

class GreetingText : public eng::Behaviour {
 public:
  void OnEnable() override;
  template <class V>
  void Visit(V&) {}
};

}  // namespace offroad
