/*
 * Keeps the body's centre of mass at the colliders' centre plus an offset, and turns and pushes
 * the body while the car is mostly off the ground. Awake finds the body and the car and applies
 * the offset. FixedUpdate applies it again after a change, then stops early if two or more wheels
 * are grounded.
 */
#include "vehicle/center_of_mass.h"

#include "platform/core/reflect_json.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"  // before physics.h, which needs it
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "vehicle/vehicle_controller.h"

namespace offroad {

void CenterOfMass::Awake() {
  rb = GetComponentInParent<eng::Rigidbody>();
  vc = GetComponentInParent<VehicleController>();
  Apply();
}

void CenterOfMass::Apply() {
  eng::Rigidbody* body = rb;
  if (!body) return;
  body->ResetCenterOfMass();
  centerOfMass = body->centerOfMass();
  body->SetCenterOfMass(centerOfMass + centerOfMassOffset);
}

void CenterOfMass::FixedUpdate() {
  eng::Rigidbody* body = rb;
  if (!body) return;
  // Compares squared distance, so the offset must move by about 0.00001 m to count as changed.
  if (Vec3::SqrDistance(centerOfMassOffset, prevOffset) >= 1e-10f) Apply();
  prevOffset = centerOfMassOffset;
  VehicleController* car = vc;
  if (!car) return;
  int g = 0;
  for (const Wheel* w : car->wheels) g += w->IsGrounded() ? 1 : 0;
  if (g >= 2) return;
  eng::Transform* t = transform();
  if (EnableRotationCorrection) {
    Vector3 u = Vec3::Magnitude(eng::Physics::gravity) > 0 ? -Vec3::Normalized(eng::Physics::gravity) : Vec3::up;
    float z = t->localEulerAngles().z;
    // Under a parent the local angle would be relative to that parent, so the roll is taken from
    // the world rotation.
    if (t->parent()) z = eng::Quat::ToEuler(t->rotation()).z;
    float r = z <= 180.0f ? z / 90.0f : -(360.0f - z) / 90.0f;
    if (std::fabs(r) > 1) r = r * r;
    Vector3 w = t->InverseTransformDirection(body->angularVelocity());
    float n = angularVelocityNeutralizeValue;
    float F = Vec3::Dot(u, t->forward());
    float U = Vec3::Dot(u, t->up());
    // F is 1 or -1 with the nose straight up or down and 0 when level, so the pitch term grows as
    // the roll term fades. U squared weakens the pitch and roll damping as the car tips onto its
    // side.
    Vector3 torque(rotationCorrectionX * F * (1 - std::fabs(r)) - 10 * n * U * U * w.x, 0.5f * n * w.y,
                   -rotationCorrectionZ * r * (1 - std::fabs(F)) - 10 * n * U * U * w.z);
    torque = Finite(torque);
    body->AddRelativeTorque(torque, eng::ForceMode::Acceleration);
  }
  if (EnableDownForce && eng::World::Get().activeScene().name != "MainMenu")
    body->AddForce(Vector3(0, -forceValue, 0), eng::ForceMode::Impulse);
}

ENG_REGISTER_COMPONENT(CenterOfMass);

}  // namespace offroad
