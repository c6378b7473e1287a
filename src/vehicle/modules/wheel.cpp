/*
 * Forwards one wheel's torque, steering and readings to its wheel controller and derives smoothed
 * speed and slip from them. Without a controller the getters return zero or false and the plain
 * setters do nothing. Update advances the smoothed values by one step, while the rpm and slip
 * getters read the controller afresh. Initialize has to come first, since the slip tests and the
 * brake methods reach the car's thresholds and limits through vc.
 */
#include "vehicle/modules/wheel.h"

#include "platform/core/time.h"
#include "platform/math/random.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/wheel_controller.h"

namespace offroad {

void Wheel::Initialize(VehicleController* v) {
  vc = v;
  damageSteerDirection = eng::Random::Range(-1.0f, 1.0f);
  // Remembered so that Activate can tell an authored single ray from one that Suspend switched on.
  singleRayByDefault = wheelController ? wheelController->singleRay : false;
}

void Wheel::Update() {
  if (!wheelController) return;
  float dt = eng::Time::fixedDeltaTime;
  prevSmoothRPM = smoothRPM;
  // Closes part of the gap per step: at dt 0.017 the rpm moves 34% of the way and the slips below
  // 8.5%. The clamp stops a long step from overshooting the target.
  smoothRPM += (RPM() - smoothRPM) * Mathf::Clamp01(20.0f * dt);
  smoothForwardSlip += (ForwardSlip() - smoothForwardSlip) * Mathf::Clamp01(5.0f * dt);
  smoothSideSlip += (SideSlip() - smoothSideSlip) * Mathf::Clamp01(5.0f * dt);
}

float Wheel::RPM() const { return wheelController ? wheelController->rpm() : 0.0f; }
float Wheel::Radius() const { return wheelController ? wheelController->radius() : 0.0f; }
bool Wheel::IsGrounded() const { return wheelController && wheelController->isGrounded(); }
float Wheel::MotorTorque() const { return wheelController ? wheelController->motorTorque() : 0.0f; }
void Wheel::SetMotorTorque(float t) {
  if (wheelController) wheelController->SetMotorTorque(t);
}
float Wheel::BrakeTorque() const { return wheelController ? wheelController->brakeTorque() : 0.0f; }
void Wheel::SetBrakeTorque(float t) {
  if (wheelController) wheelController->SetBrakeTorque(t);
}
float Wheel::SteerAngle() const { return wheelController ? wheelController->steerAngle() : 0.0f; }
void Wheel::SetSteerAngle(float a) {
  if (wheelController) wheelController->SetSteerAngle(a);
}

float Wheel::ForwardSlip() const {
  return wheelController ? Mathf::Min(std::fabs(wheelController->fFriction.slip), 1.0f) : 0.0f;
}
float Wheel::SideSlip() const {
  return wheelController ? Mathf::Min(std::fabs(wheelController->sFriction.slip), 1.0f) : 0.0f;
}
// An infinite threshold, which tracked vehicles get, makes this 0, because the slip itself is
// capped at 1.
float Wheel::ForwardSlipPercent() const { return Mathf::Clamp01(ForwardSlip() / vc->forwardSlipThreshold); }
float Wheel::SideSlipPercent() const { return Mathf::Clamp01(SideSlip() / vc->sideSlipThreshold); }
bool Wheel::HasForwardSlip() const {
  return std::fabs(ForwardSlip()) > vc->forwardSlipThreshold && std::fabs(RPM()) > 6.0f;
}
bool Wheel::HasSideSlip() const { return std::fabs(SideSlip()) > vc->sideSlipThreshold; }
float Wheel::NoSlipRPM() const {
  if (!wheelController || wheelController->radius() <= 0) return 0.0f;
  return wheelController->fFriction.speed / (wheelController->radius() * 6.28f);
}
float Wheel::SpringTravel() const {
  return wheelController ? wheelController->springCompression() * wheelController->springLength() : 0.0f;
}

void Wheel::AddBrakeTorque(float t) {
  if (wheelController) {
    float tp = brakeCoefficient * t;
    float b = wheelController->brakeTorque();
    // A negative product is ignored, so a call can't release the brake; the sum with the torque
    // already applied is then held to the car's maximum.
    if (tp >= 0) b += tp;
    b = Mathf::Clamp(b, 0.0f, vc->brakes.maxTorque);
    wheelController->SetBrakeTorque(b);
  }
  vc->brakes.active = true;
}

void Wheel::SetBrakeIntensity(float x) {
  // Takes the size of x, at most 1: with maxTorque 5000, an x of -0.2 requests 1000, which is
  // scaled by brakeCoefficient and added to the present torque.
  AddBrakeTorque(std::fabs(Mathf::Min(std::fabs(x), 1.0f) * vc->brakes.maxTorque));
}
void Wheel::ResetBrakes(float v) { SetBrakeTorque(std::fabs(v)); }
// Goes straight to the setter, so the maxTorque limit in AddBrakeTorque doesn't apply.
void Wheel::Lockup() { SetBrakeTorque(1000000.0f); }
void Wheel::Activate() {
  if (wheelController && !singleRayByDefault) wheelController->singleRay = false;
}
void Wheel::Suspend() {
  if (wheelController) wheelController->singleRay = true;
}

}  // namespace offroad
