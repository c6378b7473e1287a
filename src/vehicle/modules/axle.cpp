#include "platform/core/time.h"
#include "platform/math/random.h"
#include "platform/physics/rigidbody.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/wheel_controller.h"

namespace offroad {

// ---------------------------------------------------------------- Wheel

void Wheel::Initialize(VehicleController* v) {
  vc = v;
  damageSteerDirection = eng::Random::Range(-1.0f, 1.0f);
  singleRayByDefault = wheelController ? wheelController->singleRay : false;
}

void Wheel::Update() {
  if (!wheelController) return;
  float dt = eng::Time::fixedDeltaTime;
  prevSmoothRPM = smoothRPM;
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
    if (tp >= 0) b += tp;
    b = Mathf::Clamp(b, 0.0f, vc->brakes.maxTorque);
    wheelController->SetBrakeTorque(b);
  }
  vc->brakes.active = true;
}

void Wheel::SetBrakeIntensity(float x) {
  AddBrakeTorque(std::fabs(Mathf::Min(std::fabs(x), 1.0f) * vc->brakes.maxTorque));
}
void Wheel::ResetBrakes(float v) { SetBrakeTorque(std::fabs(v)); }
void Wheel::Lockup() { SetBrakeTorque(1000000.0f); }
void Wheel::Activate() {
  if (wheelController && !singleRayByDefault) wheelController->singleRay = false;
}
void Wheel::Suspend() {
  if (wheelController) wheelController->singleRay = true;
}

// ---------------------------------------------------------------- Axle

void Axle::Initialize(VehicleController* v) {
  vc = v;
  leftWheel.Initialize(v);
  rightWheel.Initialize(v);
  leftWheel.brakeCoefficient = brakeCoefficient;
  rightWheel.brakeCoefficient = brakeCoefficient;
}

void Axle::Update() {
  WheelController* l = leftWheel.wheelController;
  WheelController* r = rightWheel.wheelController;
  if (!l || !r) return;
  if (!geometry.isSolid && (geometry.camberAtTop != 0 || geometry.camberAtBottom != 0)) {
    l->SetCamber(geometry.camberAtTop, geometry.camberAtBottom);
    r->SetCamber(geometry.camberAtTop, geometry.camberAtBottom);
  }
  eng::Rigidbody* rb = vc->body();
  if (geometry.antiRollBarForce != 0 && leftWheel.IsGrounded() && rightWheel.IsGrounded() && rb) {
    float f = Finite((leftWheel.SpringTravel() - rightWheel.SpringTravel()) * geometry.antiRollBarForce);
    rb->AddForceAtPosition(l->transform()->up() * -f, l->transform()->position());
    rb->AddForceAtPosition(r->transform()->up() * f, r->transform()->position());
  }
  if (geometry.isSolid) {
    Vector3 L = l->SpringTravelPoint();
    Vector3 R = r->SpringTravelPoint();
    Vector3 M = (L + R) * 0.5f;
    eng::Transform* t = vc->transform();
    float a = Mathf::Clamp(AngleSigned(t->right(), M - L, t->forward()), -25.0f, 25.0f);
    l->SetCamber(a);
    r->SetCamber(-a);
    geometry.camberAtTop = geometry.camberAtBottom = a;
  }
}

void Axle::TorqueSplit(float torque, float topRPM) {
  if (vc->tracks.trackedVehicle) return;
  float l = std::fabs(leftWheel.smoothRPM);
  float r = std::fabs(rightWheel.smoothRPM);
  float s = l + r;
  float lb = 0.5f, rb = 0.5f;
  if (s != 0 && differentialType != DifferentialType::Equal) {
    if (differentialType == DifferentialType::Open) {
      lb = l / s;
      rb = r / s;
    } else {
      lb = (1 - l / s) * (1 - l / s);
      rb = (1 - r / s) * (1 - r / s);
      if (differentialType == DifferentialType::Locking) {
        lb = std::pow(lb, 6.0f);
        rb = std::pow(rb, 6.0f);
      }
      float sum = lb + rb;
      if (sum > 0) {
        lb /= sum;
        rb /= sum;
      } else {
        lb = rb = 0.5f;
      }
      float k = Mathf::Clamp01(1.0f - differentialStrength);
      if (lb <= rb) {
        lb = lb + (1 - 2 * lb) * k;
        rb = 1 - lb;
      } else {
        rb = rb + (1 - 2 * rb) * k;
        lb = 1 - rb;
      }
    }
  }
  if (SmoothRPM() > 2.2f * topRPM) lb = rb = 0;
  leftWheel.SetBias(lb);
  rightWheel.SetBias(rb);
  leftWheel.SetMotorTorque(Finite(leftWheel.bias * torque));
  rightWheel.SetMotorTorque(Finite(rightWheel.bias * torque));
}

}  // namespace offroad
