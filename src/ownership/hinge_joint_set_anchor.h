#pragma once
// A hanging cabin toy: pinned by its hinge to the car's body (or to the shop
// preview's stand) so it swings with the car's motion, and held at its place
// so the joint only turns it.
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "platform/math/mathf.h"

namespace offroad {

class HingeJointSetAnchor : public eng::Behaviour {
 public:
  enum class Axis { up = 0, down = 1, forward = 2, backward = 3, right = 4, left = 5 };

  eng::Vector3 originalPos{0};
  bool findRigidBodyOnStart = true;
  Axis axis = Axis::right;

  void OnEnable() override;
  void Update() override;

  template <class V>
  void Visit(V& v) {
    v.field("findRigidBodyOnStart", findRigidBodyOnStart);
    v.field("axis", axis);
  }
};

}  // namespace offroad

ENG_ENUM_NAMES(offroad::HingeJointSetAnchor::Axis, "up", "down", "forward", "backward", "right", "left");
