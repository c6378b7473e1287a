#pragma once
// A solid axle drawn between two wheels: it rides at their mean height and
// rolls with their difference, after the wheels have moved for the frame.
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/math/mathf.h"

namespace offroad {

class AxleAnimation : public eng::Behaviour {
 public:
  eng::Ref<eng::Transform> LeftWheelTransform, RightWheelTransform;
  float AngleMiltiplier = 45;
  eng::Vector3 LeftWheelPosition{0}, RightWheelPosition{0};
  eng::Ref<eng::Transform> TransformHelper;
  float Distance = 0;

  void Awake() override;
  void LateUpdate() override;

  template <class V>
  void Visit(V& v) {
    v.field("LeftWheelTransform", LeftWheelTransform);
    v.field("RightWheelTransform", RightWheelTransform);
    v.field("AngleMiltiplier", AngleMiltiplier);
  }
};

}  // namespace offroad
