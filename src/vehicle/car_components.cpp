/*
 * Adds forces and logging to a car. CenterOfMass shifts the centre of mass and corrects the body
 * while fewer than two wheels are grounded, Downforce presses on set points with the square of the
 * speed, and VehicleTelemetryPrinter logs the car's state. The first two look for the car among
 * their parents in Awake and add no force without one; the printer searches the scene when none is
 * set.
 */
#include "vehicle/car_components.h"

#include <cstdio>

#include "platform/core/reflect_json.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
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
  // Reset first, so the offset is added to the computed centre; otherwise each call would add it
  // to a centre already shifted.
  body->ResetCenterOfMass();
  centerOfMass = body->centerOfMass();
  body->SetCenterOfMass(centerOfMass + centerOfMassOffset);
}

void CenterOfMass::FixedUpdate() {
  eng::Rigidbody* body = rb;
  if (!body) return;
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
    if (t->parent()) z = eng::Quat::ToEuler(t->rotation()).z;
    // Turns 0..360 degrees into signed quarter turns: 45 gives 0.5 and 315 gives -0.5.
    float r = z <= 180.0f ? z / 90.0f : -(360.0f - z) / 90.0f;
    if (std::fabs(r) > 1) r = r * r;
    Vector3 w = t->InverseTransformDirection(body->angularVelocity());
    float n = angularVelocityNeutralizeValue;
    float F = Vec3::Dot(u, t->forward());
    float U = Vec3::Dot(u, t->up());
    Vector3 torque(rotationCorrectionX * F * (1 - std::fabs(r)) - 10 * n * U * U * w.x, 0.5f * n * w.y,
                   -rotationCorrectionZ * r * (1 - std::fabs(F)) - 10 * n * U * U * w.z);
    torque = Finite(torque);
    body->AddRelativeTorque(torque, eng::ForceMode::Acceleration);
  }
  // The impulse is not scaled by the step length, so shorter physics steps add up to a stronger
  // push per second.
  if (EnableDownForce && eng::World::Get().activeScene().name != "MainMenu")
    body->AddForce(Vector3(0, -forceValue, 0), eng::ForceMode::Impulse);
}

void Downforce::Awake() { vc = GetComponentInParent<VehicleController>(); }

void Downforce::Update() {
  VehicleController* car = vc;
  // Written as a negated test so that a NaN speed is refused along with zero and negative ones,
  // before the division.
  if (!car || !car->body() || !(maxDownforceSpeed > 0)) return;
  float k = car->Speed() / maxDownforceSpeed;
  // Half of maxDownforceSpeed gives a quarter of each point's maxForce. There is no upper limit:
  // twice that speed gives four times maxForce.
  k *= k;
  eng::Transform* t = car->transform();
  // The car's own down, not the world's, so a tilted car is pressed towards its underside.
  Vector3 down = -t->up();
  for (const DownforcePoint& p : downforcePoints) {
    float f = k * p.maxForce;
    if (f != 0 && std::isfinite(f)) car->body()->AddForceAtPosition(down * f, t->TransformPoint(p.position));
  }
}

void VehicleTelemetryPrinter::Update() {
  // Tried again on each frame until a car exists, so the printer may start before the car is
  // spawned.
  if (!vehicle) vehicle = eng::FindObjectOfType<VehicleController>();
  elapsed_ += eng::Time::deltaTime;
  sinceLast_ += eng::Time::deltaTime;
  // The small margin lets a sum of frame times that rounds to just under the interval still count
  // as reaching it.
  if (sinceLast_ + 1e-6 < interval) return;
  // Starts again from zero and drops the overshoot: with frames of 0.4 s and an interval of 1 s, a
  // line comes every 1.2 s.
  sinceLast_ = 0;
  VehicleController* car = vehicle;
  if (!car) return;
  Vector3 p = car->transform()->position();
  char line[240];
  int n = std::snprintf(line, sizeof line, "t=%.1f speed=%.1f km/h gear=%s rpm=%.0f pos=(%.2f, %.2f, %.2f)", elapsed_,
                        car->SpeedKPH(), car->transmission.GearName().c_str(), car->engine.RPM(), p.x, p.y, p.z);
  // n is the length the whole text needed, which can exceed the buffer; the tilt is appended only
  // when the first part fitted.
  if (showTilt && n > 0 && size_t(n) < sizeof line)
    std::snprintf(line + n, sizeof line - size_t(n), " tilt=%.0f deg%s", car->flipOver.VehicleAngle(),
                  car->flipOver.flippedOver ? " recovering" : "");
  eng::Log::Info(line);
}

ENG_REGISTER_COMPONENT(CenterOfMass);
ENG_REGISTER_COMPONENT(Downforce);
ENG_REGISTER_COMPONENT(VehicleTelemetryPrinter);

}  // namespace offroad
