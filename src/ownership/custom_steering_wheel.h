/*
 * Carries transform references and no behaviour of its own: Visit exposes them by name so that
 * data can fill them.
 */
#pragma once
// A steering-wheel template's grip points, copied into the driver's hands
// when the wheel is fitted.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Transform;
}

namespace offroad {

class CustomSteeringWheel : public eng::Behaviour {
 public:
  // Nothing here fills or checks these, so a reader must allow for an unset one.
  eng::Ref<eng::Transform> leftIkTarget, rightIkTarget, leftIkTarget3, rightIkTarget3, leftIkTarget5, rightIkTarget5;
  eng::Ref<eng::Transform> leftIkTargetCharacter, rightIkTargetCharacter;

  // The strings are the names used in the data, so renaming one means changing that data too.
  template <class V>
  void Visit(V& v) {
    v.field("leftIkTarget", leftIkTarget);
    v.field("rightIkTarget", rightIkTarget);
    v.field("leftIkTarget3", leftIkTarget3);
    v.field("rightIkTarget3", rightIkTarget3);
    v.field("leftIkTarget5", leftIkTarget5);
    v.field("rightIkTarget5", rightIkTarget5);
    v.field("leftIkTargetCharacter", leftIkTargetCharacter);
    v.field("rightIkTargetCharacter", rightIkTargetCharacter);
  }
};

}  // namespace offroad
