#include "vehicle/modules/flip_over.h"

#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"  // before physics.h, which needs it
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/vehicle_host.h"
#include "vehicle/wheel_controller.h"

namespace offroad {

using eng::Time;

float FlipOver::VehicleAngle() const {
  Vector3 up = vc->transform()->up();
  Vector3 u = -eng::Physics::gravity;
  if (Vec3::Magnitude(up) < 1e-6f || Vec3::Magnitude(u) < 1e-6f) return 0.0f;
  return Vec3::Angle(up, u);
}

void FlipOver::DetectFlipOver() {
  const float dt = Time::fixedDeltaTime;
  int g = 0;
  for (const Wheel* w : vc->wheels) g += w->IsGrounded() ? 1 : 0;
  float angle = VehicleAngle();
  if (vc->Speed() < maxDetectionSpeed && angle > allowedAngle && g <= int(vc->wheels.size()) / 2) {
    timeSinceFlip += dt;
    if (timeSinceFlip > timeout) flippedOver = true;
  } else {
    timeAfterRecovery += dt;
    if (timeAfterRecovery > 1.0f || angle < 45.0f) {
      flippedOver = false;
      timeSinceFlip = timeAfterRecovery = 0;
      direction = 0;
    }
  }
}

void FlipOver::Update() {
  eng::Rigidbody* rb = vc->body();
  if (!rb || rb->isKinematic()) return;
  DetectFlipOver();
  if (enabled) {
    if (manual && vc->input.flipOver) {
      vc->input.flipOver = false;
      manualFlipoverInProgress = true;
    }
    bool recover = flippedOver && (!manual || manualFlipoverInProgress);
    if (recover) {
      eng::Transform* t = vc->transform();
      if (direction == 0) {
        Vector3 u = Vec3::Magnitude(eng::Physics::gravity) > 0 ? -Vec3::Normalized(eng::Physics::gravity) : Vec3::up;
        float a = AngleSigned(t->up(), u, t->forward()) - 180.0f;
        direction = a >= 0 ? 1.0f : -1.0f;
      }
      rb->SetConstraints(rb->constraints() | eng::kFreezePositionX | eng::kFreezePositionZ);
      // The body turns about its centre of mass, so the turn itself does not
      // push it sideways while x and z are held.
      Quaternion turn = Quat::AngleAxis(rotationSpeed * Time::fixedDeltaTime, t->forward());
      Vector3 com = rb->worldCenterOfMass();
      rb->SetPosition(com + turn * (rb->position() - com));
      rb->SetRotation(turn * rb->rotation());
      // Rolling back on its roof edge would undo the turn step by step: the
      // body's own roll about that axis is taken out while it is turned.
      Vector3 w = rb->angularVelocity();
      rb->SetAngularVelocity(w - t->forward() * Vec3::Dot(w, t->forward()));
    }
  }
  if (!flippedOver && wasFlippedOver) {
    rb->SetConstraints(rb->constraints() & ~(eng::kFreezePositionX | eng::kFreezePositionZ));
    manualFlipoverInProgress = false;
    if (VehicleHost::current) VehicleHost::current->AddRacePenalty();
  }
  wasFlippedOver = flippedOver;
}

}  // namespace offroad
