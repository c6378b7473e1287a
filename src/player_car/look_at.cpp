#include "player_car/look_at.h"

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "player_car/transform_extensions.h"

namespace offroad {

void LookAt::Awake() {
  eng::Transform* t = transform();
  eng::GameObject* pivot = eng::GameObject::Create("AxleTransformHelper", t->parent());
  eng::Transform* p = pivot->transform();
  // The pivot takes the part's pose, so the roll it keeps is the one placed.
  p->SetLocalPosition(t->localPosition());
  p->SetLocalRotation(t->localRotation());
  t->SetParent(p, false);
  t->SetLocalPosition(eng::Vector3(0));
  t->SetLocalRotation(offroad::Direction::Turn(Direction.direction));
  RotateTransform = p;
  if (WithChangeScale && Target) StartDistance = eng::Vec3::Distance(p->position(), TargetPoint());
}

eng::Vector3 LookAt::TargetPoint() const { return Target->TransformPoint(Offset); }

void LookAt::LateUpdate() {
  if (!RotateTransform || !Target) return;
  eng::Transform& pivot = *RotateTransform;
  const float roll = pivot.localEulerAngles().z;
  pivot.SetLocalRotation(eng::Quat::Identity());
  const eng::Vector3 target = TargetPoint();
  // Taken as a direction so the pivot's own stretch does not bend the aim.
  const eng::Vector3 dir = pivot.InverseTransformDirection(target - pivot.position());
  pivot.SetLocalRotation(eng::Quat::LookRotation(dir, eng::Vector3(0, 1, 0)));
  TransformExtensions::SetLocalEulerZ(pivot, roll);
  if (WithChangeScale && StartDistance > 1e-5f)
    TransformExtensions::SetLocalScaleZ(pivot, eng::Vec3::Distance(pivot.position(), target) / StartDistance);
}

ENG_REGISTER_COMPONENT(LookAt);

}  // namespace offroad
