/*
 * Turns the object about its own Y axis every frame; at 0.5 degrees, a full turn takes 720 frames.
 */
#include "shell/icon_spin.h"

#include "platform/core/reflect_json.h"
#include "platform/core/transform.h"

namespace offroad {

ENG_REGISTER_COMPONENT(IconSpin);

void IconSpin::Update() {
  eng::Transform* t = transform();
  t->SetLocalRotation(t->localRotation() * eng::Quat::AngleAxis(mRotationSpeed, eng::Vector3(0, 1, 0)));
}

}  // namespace offroad
