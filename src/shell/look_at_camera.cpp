/*
 * Turns the object towards a camera, once in Start or on each Update as the flag decides; with no
 * camera found, LookCam does nothing.
 */
#include "shell/look_at_camera.h"

#include "platform/core/reflect_json.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"

namespace offroad {

ENG_REGISTER_COMPONENT(LookAtCamera);

void LookAtCamera::Start() {
  if (!lookAtCamera) lookAtCamera = eng::Camera::main();
  if (lookOnlyOnAwake) LookCam();
}

void LookAtCamera::Update() {
  if (!lookOnlyOnAwake) LookCam();
}

void LookAtCamera::LookCam() {
  if (lookAtCamera) transform()->LookAt(*lookAtCamera->transform());
}

}  // namespace offroad
