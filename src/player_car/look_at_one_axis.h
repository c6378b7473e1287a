/*
 * Declares a component whose setup comes from the fields passed to Visit, with two hooks, Awake
 * and LateUpdate, and a query for the point aimed at. The values left out of Visit start from the
 * defaults given here and are working state rather than settings.
 */
#pragma once
// A rig part aimed in pitch and yaw only (a shock's upper half), optionally
// dragging a second part onto the target and stretching it to fit.
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "player_car/direction.h"

namespace offroad {

class LookAtOneAxis : public eng::Behaviour {
 public:
  enum class EnumScaleAxis { x = 0, y = 1, z = 2 };

  eng::Ref<eng::Transform> TargetTransform, TransformClingingToTarget;
  offroad::Direction ForwardDirection;
  eng::Vector3 OffsetPosition{0};
  bool InvertionLookAtDirection = false, changeScaleOfClingingToTargetTransform = false;
  // StartDistance and the three start scales are not passed to Visit, so a value meant to be set
  // from data must be added there as well.
  float StartDistance = 0;
  float startScaleOfClingingToTargetTransformX = 1, startScaleOfClingingToTargetTransformY = 1,
        startScaleOfClingingToTargetTransformZ = 1;
  EnumScaleAxis changeScaleOfAxis = EnumScaleAxis::y;
  eng::Ref<eng::Transform> RotateTransform, ParentTransform;

  void Awake() override;
  void LateUpdate() override;
  eng::Vector3 TargetPosition() const;

  template <class V>
  void Visit(V& v) {
    v.field("TargetTransform", TargetTransform);
    v.field("TransformClingingToTarget", TransformClingingToTarget);
    v.field("ForwardDirection", ForwardDirection);
    v.field("OffsetPosition", OffsetPosition);
    v.field("InvertionLookAtDirection", InvertionLookAtDirection);
    v.field("changeScaleOfClingingToTargetTransform", changeScaleOfClingingToTargetTransform);
    v.field("changeScaleOfAxis", changeScaleOfAxis);
  }
};

}  // namespace offroad

// The names follow the enumerators' order, x = 0, y = 1, z = 2; change both lists together.
ENG_ENUM_NAMES(offroad::LookAtOneAxis::EnumScaleAxis, "x", "y", "z");
