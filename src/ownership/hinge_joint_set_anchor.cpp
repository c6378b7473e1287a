/*
 * Hooks a hanging toy's hinge to a body when the toy is enabled, then holds the toy at its local
 * position on each update. Under a VehicleController the body is the car's; elsewhere it is the
 * one on the ToyParent object. With no joint or no body, the joint is left as it was.
 */
#include "ownership/hinge_joint_set_anchor.h"

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/physics/joints.h"
#include "platform/physics/rigidbody.h"
#include "vehicle/vehicle_controller.h"

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(HingeJointSetAnchor);

void HingeJointSetAnchor::OnEnable() {
  Transform* t = transform();
  // Stored before the early returns, because Update writes it back even when no joint was set up.
  originalPos = t->localPosition();
  HingeJoint* joint = GetComponent<HingeJoint>();
  if (!joint) return;
  Rigidbody* to = nullptr;
  if (VehicleController* car = GetComponentInParent<VehicleController>()) {
    if (findRigidBodyOnStart) to = car->GetComponent<Rigidbody>();
  } else {
    // A shop preview hangs from its stand.
    GameObject* stand = GameObject::Find("ToyParent");
    if (!stand) return;
    to = stand->GetComponent<Rigidbody>();
  }
  if (!to) return;
  joint->SetConnectedBody(to);
  joint->SetAutoConfigureConnectedAnchor(false);
  // The anchor is the toy's own position in the body's space, so connecting does not shift the
  // hanging point.
  joint->SetConnectedAnchor(to->transform()->InverseTransformPoint(t->position()));
  Vector3 world(0);
  switch (axis) {
    case Axis::up: world = t->up(); break;
    case Axis::down: world = -t->up(); break;
    case Axis::forward: world = t->forward(); break;
    case Axis::backward: world = -t->forward(); break;
    case Axis::right: world = t->right(); break;
    case Axis::left: world = -t->right(); break;
  }
  // The joint takes its axis in the toy's local space, so right ends up as (1, 0, 0) however the
  // car is turned.
  joint->SetAxis(t->InverseTransformDirection(world));
}

void HingeJointSetAnchor::Update() {
  // The joint turns the toy; where it hangs stays put.
  transform()->SetLocalPosition(originalPos);
}

}  // namespace offroad
