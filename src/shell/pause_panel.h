#pragma once
// Marks the pause panel; it has no behaviour of its own.
#include "platform/core/component.h"

namespace offroad {

class PausePanel : public eng::Behaviour {
 public:
  template <class V>
  void Visit(V&) {}
};

}  // namespace offroad
