/*
 * Swings the yaw from 30 degrees below the starting angle to 30 above it, and puts the starting
 * angle back when disabled.
 */
#include "world/cup_rotate.h"

#include "platform/core/reflect_json.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/math/mathf.h"

namespace offroad {

ENG_REGISTER_COMPONENT(CupRotate);

namespace {
void SetYaw(eng::Transform* t, float yaw) {
  eng::Vector3 e = t->eulerAngles();
  e.y = yaw;
  t->SetEulerAngles(e);
}
}  // namespace

void CupRotate::Start() {
  yRotationInitial = transform()->eulerAngles().y;
  SetYaw(transform(), yRotationInitial - 30);
}

void CupRotate::Update() {
  // At 9 degrees a second one 60 degree sweep takes about 6.7 seconds, there and back 13.3.
  yRotationModificator = eng::Mathf::PingPong(eng::Time::time * 9, 60);
  SetYaw(transform(), yRotationInitial - 30 + yRotationModificator);
}

void CupRotate::OnDisable() { SetYaw(transform(), yRotationInitial); }

}  // namespace offroad
