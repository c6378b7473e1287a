/*
 * Aims a part at a target through two pivots built in Awake: an outer one that fixes the reference
 * axes and an inner one that LateUpdate turns. A second transform can be held at the target and
 * stretched with the distance.
 */
#include "player_car/look_at_one_axis.h"

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/log/log.h"

namespace offroad {

void LookAtOneAxis::Awake() {
  // Without a target the component turns itself off before any pivot is built.
  if (!TargetTransform) {
    eng::Log::Error("targetTransform is null");
    SetEnabled(false);
    return;
  }
  if (TransformClingingToTarget) {
    const eng::Vector3 s = TransformClingingToTarget->localScale();
    startScaleOfClingingToTargetTransformX = s.x;
    startScaleOfClingingToTargetTransformY = s.y;
    startScaleOfClingingToTargetTransformZ = s.z;
  }
  eng::Transform* t = transform();
  const std::string& name = gameObject()->name;
  eng::Transform* parent = eng::GameObject::Create("Parent_" + name, t->parent())->transform();
  parent->SetLocalPosition(t->localPosition());
  // Identity here means the aim is measured in the original parent's axes; the part's own placed
  // rotation is replaced by the fixed turn below.
  parent->SetLocalRotation(eng::Quat::Identity());
  eng::Transform* rotate = eng::GameObject::Create("RotateObject_" + name, parent)->transform();
  rotate->SetLocalPosition(eng::Vector3(0));
  t->SetParent(rotate, false);
  t->SetLocalPosition(eng::Vector3(0));
  t->SetLocalRotation(offroad::Direction::Turn(ForwardDirection.direction));
  ParentTransform = parent;
  RotateTransform = rotate;
  // Measured before LateUpdate first moves the clinging transform, so the placed distance counts
  // as ratio 1.
  if (TransformClingingToTarget) StartDistance = eng::Vec3::Distance(t->position(), TransformClingingToTarget->position());
}

eng::Vector3 LookAtOneAxis::TargetPosition() const { return TargetTransform->TransformPoint(OffsetPosition); }

void LookAtOneAxis::LateUpdate() {
  if (!TargetTransform || !ParentTransform || !RotateTransform) return;
  const eng::Vector3 target = TargetPosition();
  const eng::Vector3 dir = ParentTransform->InverseTransformDirection(target - ParentTransform->position());
  const eng::Vector3 e = eng::Quat::ToEuler(eng::Quat::LookRotation(dir, eng::Vector3(0, 1, 0)));
  const float sign = InvertionLookAtDirection ? -1.0f : 1.0f;
  // Pitch and yaw both follow the target while roll stays 0. Inversion negates the two angles, so
  // a yaw of 30 becomes -30 rather than a half turn.
  RotateTransform->SetLocalEulerAngles(eng::Vector3(sign * e.x, sign * e.y, 0));
  if (!TransformClingingToTarget) return;
  TransformClingingToTarget->SetPosition(target);
  if (!changeScaleOfClingingToTargetTransform || StartDistance <= 1e-5f) return;
  // Scaling from the recorded start keeps the stretch from compounding: a start distance of 2 and
  // a current one of 3 give 1.5, turning a start scale of 0.8 into 1.2.
  const float r = eng::Vec3::Distance(transform()->position(), TransformClingingToTarget->position()) / StartDistance;
  eng::Vector3 s = TransformClingingToTarget->localScale();
  switch (changeScaleOfAxis) {
    case EnumScaleAxis::x: s.x = r * startScaleOfClingingToTargetTransformX; break;
    case EnumScaleAxis::y: s.y = r * startScaleOfClingingToTargetTransformY; break;
    case EnumScaleAxis::z: s.z = r * startScaleOfClingingToTargetTransformZ; break;
  }
  TransformClingingToTarget->SetLocalScale(s);
}

ENG_REGISTER_COMPONENT(LookAtOneAxis);

}  // namespace offroad
