/*
 * Each frame presses the body of the parent car down at every configured point, using the car's
 * own down axis.
 */
#include "vehicle/downforce.h"

#include "platform/core/reflect_json.h"
#include "platform/physics/rigidbody.h"
#include "vehicle/vehicle_controller.h"

namespace offroad {

void Downforce::Awake() { vc = GetComponentInParent<VehicleController>(); }

void Downforce::Update() {
  VehicleController* car = vc;
  // Written as a negated test so that a NaN speed limit is rejected along with zero and negatives.
  if (!car || !car->body() || !(maxDownforceSpeed > 0)) return;
  // With a limit of 50, a speed of 25 gives a quarter of maxForce.
  float k = car->Speed() / maxDownforceSpeed;
  k *= k;
  eng::Transform* t = car->transform();
  Vector3 down = -t->up();
  for (const DownforcePoint& p : downforcePoints) {
    float f = k * p.maxForce;
    if (f != 0 && std::isfinite(f)) car->body()->AddForceAtPosition(down * f, t->TransformPoint(p.position));
  }
}

ENG_REGISTER_COMPONENT(Downforce);

}  // namespace offroad
