/*
 * Carries forces and torque between the car body and one pair of wheels. Initialize hands both
 * wheels the axle's brake share. Update then needs both wheel controllers: it sets the camber,
 * applies the anti-roll bar and, on a solid axle, derives the camber from the two spring points.
 * TorqueSplit turns the wheels' smoothed speeds into two shares and passes each wheel its part.
 */
#include "vehicle/modules/axle.h"

#include "platform/core/time.h"
#include "platform/physics/rigidbody.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/wheel_controller.h"

namespace offroad {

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
  // Equal and opposite forces along each wheel's up: travels of 0.10 and 0.06 at 10000 N per metre
  // give 400 N, down on the left and up on the right.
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
    // M - L runs along the beam, so its angle to the car's right is the tilt. The wheels get it
    // with opposite signs.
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
      // The faster wheel takes more: 300 and 100 rpm give 0.75 and 0.25.
      lb = l / s;
      rb = r / s;
    } else {
      // The slower wheel takes more: 300 and 100 rpm give 0.0625 and 0.5625, normalised below to
      // 0.1 and 0.9.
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
      // Strength 0.75 gives k = 0.25, which moves a 0.1/0.9 split to 0.3/0.7.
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
  // Reads the bias just stored, so SetBias has to come first.
  leftWheel.SetMotorTorque(Finite(leftWheel.bias * torque));
  rightWheel.SetMotorTorque(Finite(rightWheel.bias * torque));
}

}  // namespace offroad
