#pragma once
// A rig part (a link, a shock) whose chosen axis points at a target while it
// keeps its roll; optionally stretched along the aim, as a rod.
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "player_car/direction.h"

namespace offroad {

class LookAt : public eng::Behaviour {
 public:
  offroad::Direction Direction;
  eng::Ref<eng::Transform> Target;
  eng::Vector3 Offset{0};  // in the target's local space
  bool WithChangeScale = false;
  eng::Ref<eng::Transform> RotateTransform;
  float StartDistance = 0;

  void Awake() override;
  void LateUpdate() override;
  eng::Vector3 TargetPoint() const;

  template <class V>
  void Visit(V& v) {
    v.field("Direction", Direction);
    v.field("Target", Target);
    v.field("Offset", Offset);
    v.field("WithChangeScale", WithChangeScale);
  }
};

}  // namespace offroad
