#pragma once
// Marks a coin of its colour in the scene; no behaviour of its own.
#include "platform/core/component.h"

namespace offroad {

class BlueCoin : public eng::Behaviour {
 public:
  template <class V>
  void Visit(V&) {}
};

}  // namespace offroad
