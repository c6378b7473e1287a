#pragma once
// The package's walking demo character: walks with the steering axes on the
// ground, jumps with space, looks with the mouse, and carries its own gravity.
#include "platform/core/component.h"
#include "platform/core/reflect.h"
#include "vehicle/vehicle_common.h"

namespace eng {
class Rigidbody;
}

namespace offroad {

class RigidbodyFPSController : public eng::Behaviour {
 public:
  float speed = 10;
  float gravity = 10;
  float maxVelocityChange = 10;
  bool canJump = true;
  float jumpHeight = 2;
  float sensitivityX = 15;
  float sensitivityY = 15;
  float minimumY = -60;
  float maximumY = 60;
  bool grounded = false;
  float rotationY = 0;
  Ref<eng::Rigidbody> rb;

  // The velocity change one step asks for: towards the wanted velocity,
  // each horizontal axis within the limit, none upward.
  static Vector3 VelocityChange(const Vector3& wanted, const Vector3& current, float maxChange);

  void Awake() override;
  void FixedUpdate() override;
  void OnCollisionStay(const eng::Collision&) override { grounded = true; }

  template <class V>
  void Visit(V& v) {
    v.field("speed", speed);
    v.field("gravity", gravity);
    v.field("maxVelocityChange", maxVelocityChange);
    v.field("canJump", canJump);
    v.field("jumpHeight", jumpHeight);
    v.field("sensitivityX", sensitivityX);
    v.field("sensitivityY", sensitivityY);
    v.field("minimumY", minimumY);
    v.field("maximumY", maximumY);
  }
};

}  // namespace offroad
