#pragma once
// A singleton holder the scene keeps; nothing reads it.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace offroad {

class CheckPointReference : public eng::Behaviour {
 public:
  static inline eng::Ref<CheckPointReference> obj;
  void Awake() override { obj = this; }
  template <class V>
  void Visit(V&) {}
};

}  // namespace offroad
