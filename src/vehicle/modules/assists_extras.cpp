/*
 * Applies the driving assists to the car's wheels and body, and holds the collision, track and
 * trailer helpers. The assists run in a fixed order on shared wheel torques, each seeing what the
 * one before left. ABS acts only while the brakes are on, traction control and stability only
 * while they are off, and drift assist in either case. The helpers are independent of that chain,
 * and two of them need Initialize to receive their car.
 */
#include "platform/core/gameobject.h"
#include "platform/core/transform.h"
#include "platform/physics/rigidbody.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/wheel_controller.h"

namespace offroad {

// ---------------------------------------------------------------- driving assists

float DrivingAssists::FrictionLimitedTorque(const Wheel& w, float intensity) {
  const WheelController* wc = w.wheelController;
  if (!wc) return 0.0f;
  // Higher intensity means a tighter limit: the factor falls from 1.5 at 0 to 1.0 at 1. A force of
  // 4000 on a 0.3 radius allows 1800 and 1200 respectively.
  return wc->MaxPutDownForce() * wc->radius() * (1.5f - 0.5f * intensity);
}

void DrivingAssists::Update() {
  if (abs.enabled) abs.Update(vc);
  if (tcs.enabled) tcs.Update(vc);
  if (stability.enabled) stability.Update(vc);
  if (driftAssist.enabled) driftAssist.Update(vc);
}

void ABS::Update(VehicleController* vc) {
  // Cleared before the early return, so the flag does not stay on from an earlier call.
  active = false;
  if (!vc->brakes.active || vc->engine.rpmOverflow > 0 || vc->engine.FuelCutoff() || vc->input.Handbrake() != 0)
    return;
  for (Wheel* w : vc->wheels) {
    float T = DrivingAssists::FrictionLimitedTorque(*w, intensity);
    float b = w->BrakeTorque();
    // The limit applies in both directions and keeps the sign: with T at 1200, a torque of 2000
    // becomes 1200 and -2000 becomes -1200.
    if (b > T || b < -T) {
      w->SetBrakeTorque(Mathf::Clamp(b, -T, T));
      active = true;
    }
  }
}

void TractionControl::Update(VehicleController* vc) {
  active = false;
  // The old reduction is saved before it is zeroed, and this happens even when the brakes then end
  // the call.
  prevPowerReduction = vc->engine.TcsPowerReduction();
  vc->engine.SetTcsPowerReduction(0);
  if (vc->brakes.active) return;
  for (Wheel* w : vc->wheels) {
    float T = DrivingAssists::FrictionLimitedTorque(*w, intensity);
    float m = w->MotorTorque();
    if (m > T) {
      // Below 100 rpm the cut is blended in, so a wheel starting from rest keeps its torque. At 50
      // rpm, a torque of 1000 with a limit of 600 becomes 800. The blend reaches the full limit at
      // 100, so there is no jump there.
      if (w->smoothRPM < 100.0f) {
        float k = w->smoothRPM < 0 ? 0.0f : Mathf::Clamp01(0.01f * w->smoothRPM);
        w->SetMotorTorque(m + (T - m) * k);
      } else {
        w->SetMotorTorque(T);
      }
      active = true;
    } else if (m < -T) {
      // Reverse torque is held to the limit at once, with no low-speed blend.
      w->SetMotorTorque(-T);
      active = true;
    }
  }
}

void Stability::Update(VehicleController* vc) {
  if (vc->brakes.active) return;
  for (Wheel* w : vc->wheels) {
    const WheelController* wc = w->wheelController;
    if (!wc) continue;
    // Drive fades with sideways slip: slip 0.3 at intensity 0.5 leaves 85 percent, and a product
    // of 1 or more leaves none.
    w->SetMotorTorque(w->MotorTorque() * (1.0f - Mathf::Min(std::fabs(wc->sFriction.slip * intensity), 1.0f)));
  }
  // The rest addresses wheels by index 0 to 3, so a car with fewer gets only the drive reduction
  // above.
  if (vc->wheels.size() < 4) return;
  Wheel* fl = vc->wheels[0];
  Wheel* fr = vc->wheels[1];
  Wheel* rl = vc->wheels[2];
  Wheel* rr = vc->wheels[3];
  if (!rl->wheelController || !rr->wheelController) return;
  float sl = rl->wheelController->sFriction.slip;
  float sr = rr->wheelController->sFriction.slip;
  if (Mathf::Min(sl, 1.0f) > 0.2f && Mathf::Min(sr, 1.0f) > 0.2f) {
    if (sl >= 0) {
      float b = intensity * 1000.0f * Mathf::Min(std::fabs(sl), 1.0f);
      fr->SetBrakeTorque(b);
      rr->SetBrakeTorque(b);
      WheelController::Friction& f = rl->wheelController->sFriction;
      // Computed from the initial coefficient rather than the current one, so repeated calls do
      // not compound the increase.
      f.forceCoefficient = f.initialForceCoefficient * (1.0f + 0.3f * intensity * Mathf::Min(std::fabs(2 * sl), 1.0f));
    } else {
      float b = intensity * 1000.0f * Mathf::Min(std::fabs(sr), 1.0f);
      fl->SetBrakeTorque(b);
      rl->SetBrakeTorque(b);
      WheelController::Friction& f = rr->wheelController->sFriction;
      f.forceCoefficient = f.initialForceCoefficient * (1.0f + 0.3f * intensity * Mathf::Min(std::fabs(2 * sr), 1.0f));
    }
  }
}

void DriftAssist::Update(VehicleController* vc) {
  if (!(intensity > 0)) return;
  eng::Rigidbody* rb = vc->body();
  if (!rb || vc->axles.empty()) return;
  eng::Transform* t = vc->transform();
  Vector3 vel = rb->velocity();
  // Near standstill the direction is set to zero, because normalizing a tiny velocity would give a
  // meaningless heading.
  Vector3 d = Vec3::Magnitude(vel) < 1e-5f ? Vector3(0.0f) : Vec3::Normalized(vel);
  float a = Mathf::Clamp(AngleSigned(d, t->forward(), t->up()), -90.0f, 90.0f);
  const Axle& last = vc->axles.back();
  if (!last.leftWheel.wheelController || !last.rightWheel.wheelController) return;
  // The push acts midway between the wheels of the last axle, so it turns the car as well as
  // moving it sideways.
  Vector3 P = (last.leftWheel.wheelController->transform()->position() +
               last.rightWheel.wheelController->transform()->position()) *
              0.5f;
  // The force fades in up to speed 15: an angle of 10, mass 1500, speed 7.5 and intensity 0.5 give
  // 3750.
  float F = a * (rb->mass() * Mathf::Clamp01(vc->Speed() / 15.0f)) * intensity;
  if (F != 0 && std::isfinite(F)) rb->AddForceAtPosition(t->right() * F, P);
}

// ---------------------------------------------------------------- extras

bool DamageHandler::Counts(const std::string& otherTag) const {
  for (const std::string& t : ignoreTags)
    if (t == otherTag) return false;
  return true;
}

void DamageHandler::Enqueue(const std::string& otherTag, const Vector3& averagePoint, float magnitude) {
  if (!Counts(otherTag)) return;
  CollisionEvent ev;
  ev.decelerationMagnitude = magnitude;
  ev.point = averagePoint;
  // The total also keeps hits whose events are later dropped from the queue.
  damage += magnitude;
  // Wheels take damage through their deformable meshes, which this build has none of.
  // Nothing drains the deformation queue in the game: keep the newest few.
  if (collisionEvents.size() >= kMaxQueuedEvents) collisionEvents.pop_front();
  collisionEvents.push_back(ev);
}

void Tracks::Initialize(VehicleController* v) {
  vc = v;
  float s = 0;
  int n = 0;
  for (Wheel* w : vc->wheels) {
    // Wheels without a controller are left out of both sum and count, so they do not lower the
    // average; with none at all the radius is 0.
    if (!w->wheelController) continue;
    w->wheelController->trackedVehicle = true;
    s += w->wheelController->radius();
    ++n;
  }
  averageRadius = n ? s / float(n) : 0.0f;
  initialized = true;
}

void TrailerHandler::Initialize(VehicleController* v) {
  vc = v;
  // The list holds the trailers found at the time of this call.
  trailerGOs = eng::GameObject::FindGameObjectsWithTag(trailersTag);
}

}  // namespace offroad
