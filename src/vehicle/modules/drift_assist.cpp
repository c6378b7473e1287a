/*
 * Pushes the car sideways at the midpoint of its last axle, in proportion to the angle between its
 * travel and its heading.
 */
#include "vehicle/modules/drift_assist.h"

#include "platform/core/transform.h"
#include "platform/physics/rigidbody.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/wheel_controller.h"

namespace offroad {

void DriftAssist::Update(VehicleController* vc) {
  // Written as a negation so that NaN returns too.
  if (!(intensity > 0)) return;
  eng::Rigidbody* rb = vc->body();
  if (!rb || vc->axles.empty()) return;
  eng::Transform* t = vc->transform();
  Vector3 vel = rb->velocity();
  Vector3 d = Vec3::Magnitude(vel) < 1e-5f ? Vector3(0.0f) : Vec3::Normalized(vel);
  float a = Mathf::Clamp(AngleSigned(d, t->forward(), t->up()), -90.0f, 90.0f);
  const Axle& last = vc->axles.back();
  if (!last.leftWheel.wheelController || !last.rightWheel.wheelController) return;
  Vector3 P = (last.leftWheel.wheelController->transform()->position() +
               last.rightWheel.wheelController->transform()->position()) *
              0.5f;
  // An angle of 20 degrees, 1200 kg, 7.5 m/s and intensity 0.3 give 20 * 600 * 0.3 = 3600 N.
  float F = a * (rb->mass() * Mathf::Clamp01(vc->Speed() / 15.0f)) * intensity;
  if (F != 0 && std::isfinite(F)) rb->AddForceAtPosition(t->right() * F, P);
}

}  // namespace offroad
