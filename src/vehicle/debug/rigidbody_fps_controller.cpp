/*
 * Steers a rigidbody as a walking character, all in the fixed step. Collision callbacks set
 * grounded, and FixedUpdate uses it for walking and jumping, then clears it, so contact must be
 * reported again before the next step.
 */
#include "vehicle/debug/rigidbody_fps_controller.h"

#include <cmath>

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/physics/rigidbody.h"

namespace offroad {

// Each axis is limited on its own: wanted x 10 against current x -5 with a limit of 10 yields 10,
// not 15. The zero y leaves jumps and falls untouched.
Vector3 RigidbodyFPSController::VelocityChange(const Vector3& wanted, const Vector3& current, float maxChange) {
  Vector3 c = wanted - current;
  c.x = Mathf::Clamp(c.x, -maxChange, maxChange);
  c.z = Mathf::Clamp(c.z, -maxChange, maxChange);
  c.y = 0;
  return c;
}

void RigidbodyFPSController::Awake() {
  if (!rb) rb = GetComponent<eng::Rigidbody>();
  if (eng::Rigidbody* b = rb) {
    // The look angles are written to the transform, so physics must not turn the body; built-in
    // gravity would add to the one applied in FixedUpdate.
    b->SetFreezeRotation(true);
    b->SetUseGravity(false);
  }
}

void RigidbodyFPSController::FixedUpdate() {
  eng::Rigidbody* b = rb;
  if (!b) return;
  if (grounded) {
    const Vector3 wanted =
        transform()->TransformDirection({eng::Input::GetAxis("Horizontal"), 0, eng::Input::GetAxis("Vertical")}) * speed;
    b->AddForce(VelocityChange(wanted, b->velocity(), maxVelocityChange), eng::ForceMode::VelocityChange);
    if (canJump && eng::Input::GetKeyDown(eng::KeyCode::Space)) {
      Vector3 v = b->velocity();
      // The launch speed that rises to jumpHeight: sqrt(2 * 2 * 10), about 6.3, with the defaults.
      v.y = std::sqrt(2 * jumpHeight * gravity);
      b->SetVelocity(v);
    }
  }
  // Pitch is accumulated in its own field, since angles read back from a transform may wrap and
  // defeat the clamp.
  rotationY = Mathf::Clamp(rotationY + eng::Input::GetAxis("Mouse Y") * sensitivityY, minimumY, maximumY);
  const float yaw = transform()->localEulerAngles().y + eng::Input::GetAxis("Mouse X") * sensitivityX;
  transform()->SetLocalEulerAngles({-rotationY, yaw, 0});
  // Scaled by mass, so the fall is equally fast for any body.
  b->AddForce({0, -gravity * b->mass(), 0});
  grounded = false;
}

ENG_REGISTER_COMPONENT(RigidbodyFPSController);

}  // namespace offroad
