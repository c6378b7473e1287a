#pragma once
// Components that sit on a car beside its VehicleController: the centre of
// mass with its airborne corrections, and speed-dependent downforce.
#include <vector>

#include "platform/core/component.h"
#include "vehicle/vehicle_common.h"

namespace eng {
class Rigidbody;
}

namespace offroad {

class VehicleController;

class CenterOfMass : public eng::Behaviour {
 public:
  // After the wheels of the step, which it counts.
  static constexpr int kExecutionOrder = 50;

  Ref<VehicleController> vc;
  Vector3 centerOfMassOffset{0, 0, 0};
  bool showCOM = true;
  Vector3 centerOfMass{0, 0, 0};
  Vector3 prevOffset{0, 0, 0};
  Ref<eng::Rigidbody> rb;
  bool EnableRotationCorrection = false;
  float rotationCorrectionX = 0;
  float rotationCorrectionZ = 0;
  float angularVelocityNeutralizeValue = 1;
  bool EnableDownForce = false;
  float forceValue = 100;

  void Awake() override;
  void FixedUpdate() override;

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

 private:
  void Apply();
};

class Downforce : public eng::Behaviour {
 public:
  struct DownforcePoint {
    Vector3 position{0, 0, 0};
    float maxForce = 0;
    template <class V>
    void Visit(V& v) {
      v.field("position", position);
      v.field("maxForce", maxForce);
    }
  };
  std::vector<DownforcePoint> downforcePoints;
  float maxDownforceSpeed = 50;
  Ref<VehicleController> vc;

  void Awake() override;
  void Update() override;

  template <class V>
  void Visit(V& v) {
    v.field("downforcePoints", downforcePoints);
    v.field("maxDownforceSpeed", maxDownforceSpeed);
  }
};

// Logs speed, gear, rpm and position once per second of game time; with
// showTilt also the car's tilt from upright and whether it is being turned
// back, so a flip-over recovery can be followed in a headless run.
class VehicleTelemetryPrinter : public eng::Behaviour {
 public:
  Ref<VehicleController> vehicle;  // the first car of the scene when not set
  float interval = 1.0f;
  bool showTilt = false;

  void Update() override;
  template <class V>
  void Visit(V& v) {
    v.field("vehicle", vehicle);
    v.field("interval", interval);
    v.field("showTilt", showTilt);
  }

 private:
  double elapsed_ = 0;
  double sinceLast_ = 0;
};

}  // namespace offroad
