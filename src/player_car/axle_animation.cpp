/*
 * Awake leaves a helper at the axle's starting place under the same parent, and LateUpdate
 * measures both wheels in that helper's space. The axle itself moves every frame, so measuring
 * against it would feed its own lift and roll back into the result.
 */
#include "player_car/axle_animation.h"

#include <cmath>

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"

namespace offroad {

void AxleAnimation::Awake() {
  eng::Transform* t = transform();
  eng::GameObject* helper = eng::GameObject::Create("AxleTransformHelper", t->parent());
  helper->transform()->SetLocalPosition(t->localPosition());
  TransformHelper = helper->transform();
  if (LeftWheelTransform) LeftWheelPosition = LeftWheelTransform->position();
  if (RightWheelTransform) RightWheelPosition = RightWheelTransform->position();
  // The wheel spacing is taken once, here, and stays the divisor for every later roll.
  Distance = eng::Vec3::Distance(LeftWheelPosition, RightWheelPosition);
}

void AxleAnimation::LateUpdate() {
  if (!TransformHelper || !LeftWheelTransform || !RightWheelTransform) return;
  eng::Transform& helper = *TransformHelper;
  LeftWheelPosition = helper.InverseTransformPoint(LeftWheelTransform->position());
  RightWheelPosition = helper.InverseTransformPoint(RightWheelTransform->position());
  const float lift = (LeftWheelPosition.y + RightWheelPosition.y) * 0.5f;
  transform()->SetLocalPosition(helper.localPosition() + eng::Vector3(0, lift, 0));
  // Two wheels in one place give no lever to roll on.
  const float diff = LeftWheelPosition.y - RightWheelPosition.y;
  // The roll is linear in the height difference: with 45, a spacing of 1.5 and the left wheel 0.1
  // higher, 45 * 0.1 / 1.5 gives 3, negated below to -3 degrees.
  float angle = Distance > 1e-5f ? AngleMiltiplier * std::fabs(diff) / Distance : 0.0f;
  if (diff > 0) angle = -angle;
  transform()->SetLocalRotation(eng::Quat::AngleAxis(angle, eng::Vector3(0, 0, 1)));
}

ENG_REGISTER_COMPONENT(AxleAnimation);

}  // namespace offroad
