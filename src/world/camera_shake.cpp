/*
 * Gives the camera found in Start a new random offset of up to `power` each frame until the time
 * runs out.
 */
#include "world/camera_shake.h"

#include "platform/core/reflect_json.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/math/random.h"
#include "platform/render/camera.h"

namespace offroad {

ENG_REGISTER_COMPONENT(CameraShake);

void CameraShake::Start() {
  if (eng::Camera* cam = eng::Camera::main()) camera = cam->transform();
  if (camera) startPosition = camera->position();
  initialDuration = duration;
}

void CameraShake::Update() {
  eng::Transform* cam = camera.get();
  if (!canShake || !cam) return;
  if (duration > 0) {
    cam->SetLocalPosition(startPosition + eng::Random::insideUnitSphere() * power);
    // With slowDownAmount 2, a duration of 1 lasts half a second.
    duration -= eng::Time::deltaTime * slowDownAmount;
  } else {
    canShake = false;
    cam->SetLocalPosition(startPosition);
    // Refilled so that the next canShake gets a full-length shake.
    duration = initialDuration;
  }
}

}  // namespace offroad
