#pragma once
// Marks the point the shop's orbit camera circles: the preview car's stand.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace offroad {

class CameraFollowTargetReference : public eng::Behaviour {
 public:
  static inline eng::Ref<CameraFollowTargetReference> obj;

  void Awake() override { obj = this; }

  template <class V>
  void Visit(V&) {}
};

}  // namespace offroad
