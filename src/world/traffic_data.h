#pragma once
#include "platform/core/component.h"

namespace offroad {

// Marks a traffic car's root; nothing reads it.
class TrafficData : public eng::Behaviour {
 public:
  template <class V>
  void Visit(V&) {}
};

}  // namespace offroad
