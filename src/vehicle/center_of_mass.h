#pragma once
// The car's centre of mass, shifted from the colliders' one, and while the car
// is mostly airborne the corrections that right it and push it down.
#include "platform/core/component.h"
#include "vehicle/vehicle_common.h"

namespace eng {
class Rigidbody;
}

namespace offroad {

class VehicleController;

struct CenterOfMassSettings {
  Vector3 centerOfMassOffset{0, 0, 0};  // m, in the body frame, added to the colliders' centre
  bool showCOM = true;                  // editor drawing only
  bool EnableRotationCorrection = false;
  float rotationCorrectionX = 0;  // rad/s^2 of pitch correction with the nose straight up or down
  float rotationCorrectionZ = 0;  // rad/s^2 of roll correction per 90 degrees of roll
  float angularVelocityNeutralizeValue = 1;  // 1/s, how hard the spin is damped while airborne
  bool EnableDownForce = false;
  float forceValue = 100;  // N s, down impulse per physics step while airborne

  template <class V>
  void Visit(V& v) {
    v.field("centerOfMassOffset", centerOfMassOffset);
    v.field("showCOM", showCOM);
    v.field("EnableRotationCorrection", EnableRotationCorrection);
    v.field("rotationCorrectionX", rotationCorrectionX);
    v.field("rotationCorrectionZ", rotationCorrectionZ);
    v.field("angularVelocityNeutralizeValue", angularVelocityNeutralizeValue);
    v.field("EnableDownForce", EnableDownForce);
    v.field("forceValue", forceValue);
  }
};

class CenterOfMass : public eng::Behaviour, public CenterOfMassSettings {
 public:
  // After the wheels of the step, which it counts.
  static constexpr int kExecutionOrder = 50;

  Ref<VehicleController> vc;
  Vector3 centerOfMass{0, 0, 0};  // m, body frame: the colliders' centre
  Vector3 prevOffset{0, 0, 0};
  Ref<eng::Rigidbody> rb;

  void Awake() override;
  void FixedUpdate() override;

  template <class V>
  void Visit(V& v) {
    CenterOfMassSettings::Visit(v);
  }

 private:
  void Apply();
};

}  // namespace offroad
