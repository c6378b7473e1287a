#pragma once
// The car's wrapper of one wheel controller: smoothed rpm and slips, brake
// torque within the brakes' limits, and the slip questions the assists,
// gearbox, sound and effects ask.
#include "vehicle/debug/marked_fields.h"
#include "vehicle/vehicle_common.h"

namespace offroad {

class VehicleController;
class WheelController;

struct WheelSettings {
  Ref<WheelController> wheelController;  // the controller this wheel drives

  template <class V>
  void Visit(V& v) {
    v.field("wheelController", wheelController);
  }
};

class Wheel : public WheelSettings {
 public:
  float brakeCoefficient = 1;  // share of brake torque; the axle's, copied at Initialize
  VehicleController* vc = nullptr;
  float smoothRPM = 0;
  float prevSmoothRPM = 0;
  float bias = 0;                   // 0..1 share of the axle torque
  float damage = 0;                 // damage from hits near this wheel, same unit as the car's damage
  float damageSteerDirection = 0;   // -1..1, drawn at Initialize
  bool singleRayByDefault = false;  // the controller's single-ray flag as authored
  float prevSideSlip = 0, prevForwardSlip = 0, smoothForwardSlip = 0, smoothSideSlip = 0;

  void Initialize(VehicleController* v);
  void Update();
  float RPM() const;
  float Radius() const;
  bool IsGrounded() const;
  float MotorTorque() const;
  void SetMotorTorque(float t);
  float BrakeTorque() const;
  void SetBrakeTorque(float t);
  float SteerAngle() const;
  void SetSteerAngle(float a);
  float Bias() const { return bias; }
  void SetBias(float b) { bias = Mathf::Clamp01(b); }
  float ForwardSlip() const;
  float SideSlip() const;
  float ForwardSlipPercent() const;
  float SideSlipPercent() const;
  bool HasForwardSlip() const;
  bool HasSideSlip() const;
  float NoSlipRPM() const;
  float SpringTravel() const;
  void AddBrakeTorque(float t);
  void SetBrakeIntensity(float x);
  void ResetBrakes(float v);
  void Lockup();
  void Activate();
  void Suspend();

  // Telemetry (vehicle/debug/marked_fields.h); the tunable values are its
  // controller's.
  template <class R>
  void Marked(R& r) {
    r.telemetry("RPM", RPM());
    r.telemetry("MotorTorque", MotorTorque());
    r.telemetry("BrakeTorque", BrakeTorque());
    r.telemetry("SteerAngle", SteerAngle());
    r.telemetry("ForwardSlip", ForwardSlip());
    r.telemetry("SideSlip", SideSlip());
    r.telemetry("IsGrounded", IsGrounded());
  }
};

}  // namespace offroad
