#pragma once
// Holds a rig part at a point of another (a spring seat on a wheel carrier),
// after the wheels have moved for the frame.
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"

namespace offroad {

class SetPosition : public eng::Behaviour {
 public:
  eng::Ref<eng::Transform> TargetTransform;
  eng::Vector3 OffsetPosition{0};  // in the target's local space

  void OnEnable() override;
  void LateUpdate() override;

  template <class V>
  void Visit(V& v) {
    v.field("TargetTransform", TargetTransform);
    v.field("OffsetPosition", OffsetPosition);
  }
};

}  // namespace offroad
