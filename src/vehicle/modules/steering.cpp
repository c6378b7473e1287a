/*
 * Moves a steering angle towards the input at a limited rate, spreads it over the axles, and
 * drives skid steering and the visible steering wheel from it. Steer keeps two angles chasing one
 * target: angle for the road wheels and angleFortSteeringWheel, which moves at its own pace. Both
 * use feedBackCoeff to pace the return to centre once input is released. Initialize must come
 * first, since it sets vc.
 */
#include "vehicle/modules/steering.h"

#include "platform/core/gameobject.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/vehicle_host.h"
#include "vehicle/wheel_controller.h"

namespace offroad {

using eng::Time;

void Steering::Initialize(VehicleController* v) {
  vc = v;
  if (steeringWheel) {
    Vector3 e = steeringWheel->transform()->localEulerAngles();
    auto pos = [](float a) { return a < 0 ? a + 360.0f : a; };
    initialSteeringWheelRotation = Vector3(pos(e.x), pos(e.y), pos(e.z));
  }
}

void Steering::Steer() {
  const float dt = Time::deltaTime;
  const float h = vc->input.Horizontal();
  const float S = vc->Speed();
  // With the default settings 17.5 m/s gives t = 0.5 and 22 degrees of lock. A crossoverSpeed of 0
  // skips the division and uses the high-speed lock.
  const float t = crossoverSpeed > 0 ? Mathf::Clamp01(S / crossoverSpeed) : 1.0f;
  const float L = lowSpeedAngle + (highSpeedAngle - lowSpeedAngle) * t;
  const float absL = std::fabs(L);

  if (!vc->axles.empty()) {
    const Axle& a = vc->axles.front();
    float m = (a.leftWheel.SideSlipPercent() + a.rightWheel.SideSlipPercent()) * 0.5f;
    slipPercentOnForwardAxle = Mathf::MoveTowards(slipPercentOnForwardAxle, m, dt);
  }
  targetAngle = absL * h;

  float r = absL > 0 ? std::fabs(angleFortSteeringWheel) / absL : 0.0f;
  if (h == 0) {
    // Self-centring gain: at centre the target is 0.5 at rate 20; from 0.3 of lock upwards the
    // rate is 6 and the target runs from 3 to 10.
    float k = 1.0f - 3.333f * Mathf::Min(r, 0.3f);
    float rate = k < 0.3f ? 6.0f : 20.0f * Mathf::Min(k, 1.0f);
    float target = Mathf::Clamp(r * 10.0f, 0.5f, 10.0f);
    feedBackCoeff += (target - feedBackCoeff) * Mathf::Clamp01(rate * dt);
  } else {
    // Held at 0 while steering, so the return after release starts gently and builds up.
    feedBackCoeff = 0;
  }

  bool counter = angleFortSteeringWheel != 0 && targetAngle != 0 && SignOf(angleFortSteeringWheel) != SignOf(targetAngle);
  float q;
  if (!counter) {
    q = (highSpeedAngle != 0 ? std::fabs(angleFortSteeringWheel) / highSpeedAngle : 0.0f) + 1.0f;
    q *= 0.0375f;
    if (h == 0) q *= feedBackCoeff;
  } else {
    // Steering across centre speeds this angle up: half lock gives 15 * 0.02 + 0.1 = 0.4, and the
    // cap is 0.5.
    q = 30.0f * r < 1.0f ? 0.12f : Mathf::Min(30.0f * r, 20.0f) * 0.02f + 0.1f;
  }
  angleFortSteeringWheel =
      Mathf::MoveTowards(angleFortSteeringWheel, targetAngle, q * 360.0f * dt * degreesPerSecondLimit / 60.0f);
  float m = counter ? 3.0f : 1.0f;
  angle = Mathf::MoveTowards(angle, targetAngle, m * degreesPerSecondLimit * dt * (h == 0 ? feedBackCoeff : 1.0f));
  angle = Finite(angle);

  for (Axle& a : vc->axles) {
    // The wheel on the inside of the turn takes the full angle and the outer one less: 20 degrees
    // with ackermannPercent 0.1 gives 20 and 18.
    float aa = angle * a.geometry.steerCoefficient;
    float ack = aa - aa * a.geometry.ackermannPercent;
    if (angle < 0) {
      a.leftWheel.SetSteerAngle(aa);
      a.rightWheel.SetSteerAngle(ack);
    } else if (angle > 0) {
      a.leftWheel.SetSteerAngle(ack);
      a.rightWheel.SetSteerAngle(aa);
    } else {
      a.leftWheel.SetSteerAngle(aa);
      a.rightWheel.SetSteerAngle(aa);
    }
    DamageHandler& d = vc->damage;
    // The damage pull is added to the angle freshly set above, so it does not build up from step
    // to step.
    if (d.enabled && d.performanceDegradation && d.allowedDamage > 0) {
      for (Wheel* w : {&a.leftWheel, &a.rightWheel})
        w->SetSteerAngle(w->SteerAngle() + absL * (w->damage / d.allowedDamage) * w->damageSteerDirection);
    }
  }

  if (vc->tracks.trackedVehicle && L != 0) {
    float v = vc->input.Vertical();
    for (Axle& a : vc->axles) {
      // Full forward input halves this brake strength; full reverse input raises it by half.
      float s = std::fabs(angle / L) * ((1.0f - v) * 0.5f + 0.5f) * trackedSteerIntensity;
      if (angle < 0) {
        a.leftWheel.SetBrakeIntensity(s);
        // The braked side's torque has to be added across before it is zeroed.
        a.rightWheel.SetMotorTorque(a.rightWheel.MotorTorque() + a.leftWheel.MotorTorque());
        a.leftWheel.SetMotorTorque(0);
      } else if (angle > 0) {
        a.rightWheel.SetBrakeIntensity(s);
        a.leftWheel.SetMotorTorque(a.leftWheel.MotorTorque() + a.rightWheel.MotorTorque());
        a.rightWheel.SetMotorTorque(0);
      }
    }
  }

  float w = angleFortSteeringWheel * steeringWheelTurnRatio;
  if (steeringWheel) {
    VehicleHost* host = VehicleHost::current;
    int inputType = host ? host->TouchInputType() : -1;
    bool tiltOrWheel = inputType == 0 || inputType == 1;
    if (tiltOrWheel) {
      w = angle * steeringWheelTurnRatio;
      float d = Wrap180(w - lastZAngle);
      smoothcorrector = Mathf::Clamp(smoothing * std::fabs(d), 1.0f, 50.0f);
      // The share closed per step grows with the gap: 10 degrees at smoothing 1 and a 0.02 s fixed
      // step closes 0.2 of it.
      zAngle = lastZAngle = lastZAngle + Mathf::Clamp01(Time::fixedDeltaTime * smoothcorrector) * d;
    }
    eng::Transform* st = steeringWheel->transform();
    // Rotate is relative, so without this reset each call would add to the last turn.
    st->SetLocalRotation(Quat::Euler(initialSteeringWheelRotation));
    int cam = host ? host->CurrentCamera() : -1;
    if (cam >= 0) {
      if (cam == 1 && tiltOrWheel) {
        Vector3 e = st->localEulerAngles();
        st->SetLocalEulerAngles(Vector3(e.x, e.y, zAngle));
      } else if (cam == 1) {
        st->Rotate(Vector3(0, 0, 1), w, eng::Space::Self);
      } else {
        st->Rotate(Vector3(0, 0, 1), Mathf::Clamp(w, -85.0f, 85.0f), eng::Space::Self);
      }
    }
  }
  steeringHandsAngle = w;
  if (SteeringHands* h = steeringHands) h->steerangle = w;
}

// Caster and toe on the wheel's own axes, its roll kept. A wheel that already
// holds them is left alone: rewriting the same angles every frame would mark
// the wheel, its rim and everything below it moved for the physics to sync.
void Steering::SetCasterAndToe(eng::Transform* t, float caster, float toe, AppliedGeometry& applied) {
  if (applied.wheel == t && applied.caster == caster && applied.toe == toe && t->localRotation() == applied.rotation)
    return;  // as this left it
  const Vector3 e = t->localEulerAngles();
  constexpr float kSame = 1e-4f;  // degrees
  if (!(std::fabs(Mathf::DeltaAngle(e.x, caster)) < kSame && std::fabs(Mathf::DeltaAngle(e.y, toe)) < kSame))
    t->SetLocalEulerAngles(Vector3(caster, toe, e.z));
  // Stores the rotation as read back after any write, so the exact comparison above can match next
  // time.
  applied = {t, t->localRotation(), caster, toe};
}

void Steering::AdjustGeometry() {
  applied_.resize(2 * vc->axles.size());
  for (size_t i = 0; i < vc->axles.size(); ++i) {
    Axle& a = vc->axles[i];
    if (WheelController* l = a.leftWheel.wheelController)
      SetCasterAndToe(l->transform(), -a.geometry.casterAngle, a.geometry.toeAngle, applied_[2 * i]);
    // Toe is mirrored between the sides, caster is not.
    if (WheelController* r = a.rightWheel.wheelController)
      SetCasterAndToe(r->transform(), -a.geometry.casterAngle, -a.geometry.toeAngle, applied_[2 * i + 1]);
  }
}

}  // namespace offroad
