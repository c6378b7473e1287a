#pragma once
// A left and a right wheel with their geometry, drive and brake shares, the
// anti-roll bar and the axle's own differential.
#include "vehicle/debug/marked_fields.h"
#include "vehicle/modules/differential_type.h"
#include "vehicle/modules/wheel.h"
#include "vehicle/vehicle_common.h"

namespace offroad {

class VehicleController;

struct AxleSettings {
  struct Geometry {
    float steerCoefficient = 0;     // share of the steer angle; negative steers the rear
    float ackermannPercent = 0.15f;  // fraction taken off the outer wheel's angle
    float toeAngle = 0;             // degrees
    float casterAngle = 0;          // degrees
    float camberAtTop = 0;          // degrees at full compression
    float camberAtBottom = 0;       // degrees at full extension
    bool isSolid = false;           // one beam: both wheels share the tilt
    float antiRollBarForce = 0;     // N per metre of travel difference
    template <class V>
    void Visit(V& v) {
      v.field("steerCoefficient", steerCoefficient);
      v.field("ackermannPercent", ackermannPercent);
      v.field("toeAngle", toeAngle);
      v.field("casterAngle", casterAngle);
      v.field("camberAtTop", camberAtTop);
      v.field("camberAtBottom", camberAtBottom);
      v.field("isSolid", isSolid);
      v.field("antiRollBarForce", antiRollBarForce);
    }
  };

  Geometry geometry;
  float powerCoefficient = 1;      // drive share; powered when above 0
  float brakeCoefficient = 1;      // brake share, copied to both wheels
  float handbrakeCoefficient = 0;  // handbrake share
  float differentialStrength = 0;  // 0..1: 1 keeps a slip-weighted split, 0.5 evens it, 0 mirrors it
  DifferentialType differentialType = DifferentialType::LimitedSlip;

  template <class V>
  void Visit(V& v) {
    v.field("geometry", geometry);
    v.field("powerCoefficient", powerCoefficient);
    v.field("brakeCoefficient", brakeCoefficient);
    v.field("handbrakeCoefficient", handbrakeCoefficient);
    v.field("differentialStrength", differentialStrength);
    v.field("differentialType", differentialType);
  }
};

class Axle : public AxleSettings {
 public:
  Wheel leftWheel;
  Wheel rightWheel;
  float bias = 0;  // 0..1 share of the gearbox torque, set by the centre differential
  VehicleController* vc = nullptr;

  void Initialize(VehicleController* v);
  float Bias() const { return bias; }
  void SetBias(float b) { bias = Mathf::Clamp01(b); }
  bool IsPowered() const { return powerCoefficient > 0; }
  float RPM() const { return (leftWheel.RPM() + rightWheel.RPM()) * 0.5f; }
  float SmoothRPM() const { return (leftWheel.smoothRPM + rightWheel.smoothRPM) * 0.5f; }
  float NoSlipRPM() const { return (leftWheel.NoSlipRPM() + rightWheel.NoSlipRPM()) * 0.5f; }
  bool WheelSpin() const { return (leftWheel.HasForwardSlip() || rightWheel.HasForwardSlip()) && IsPowered(); }
  void Update();
  void TorqueSplit(float torque, float topRPM);

  template <class V>
  void Visit(V& v) {
    AxleSettings::Visit(v);
    v.field("leftWheel", leftWheel);
    v.field("rightWheel", rightWheel);
  }

  // Tuning and telemetry (vehicle/debug/marked_fields.h); the geometry is
  // listed apart, under its own heading.
  template <class R>
  void Marked(R& r) {
    r.setting("powerCoefficient", powerCoefficient, ShowInSettings("power", 0, 1, 0.05f));
    r.setting("brakeCoefficient", brakeCoefficient, ShowInSettings("brake", 0, 1, 0.05f));
    r.setting("handbrakeCoefficient", handbrakeCoefficient, ShowInSettings("handbrake", 0, 1, 0.05f));
    r.telemetry("RPM", RPM());
    r.telemetry("Bias", Bias());
    r.telemetry("WheelSpin", WheelSpin());
  }
  template <class R>
  void MarkedGeometry(R& r) {
    r.setting("steerCoefficient", geometry.steerCoefficient, ShowInSettings("steer", -1, 1, 0.05f));
    r.setting("toeAngle", geometry.toeAngle, ShowInSettings("toe", -5, 5, 0.1f));
    r.setting("camberAtTop", geometry.camberAtTop, ShowInSettings("camberTop", -10, 10, 0.5f));
    r.setting("camberAtBottom", geometry.camberAtBottom, ShowInSettings("camberBottom", -10, 10, 0.5f));
    r.setting("antiRollBarForce", geometry.antiRollBarForce, ShowInSettings("antiRollBar", 0, 20000, 500));
    r.telemetry("SteerCoefficient", geometry.steerCoefficient);
    r.telemetry("AntiRollBarForce", geometry.antiRollBarForce);
  }
};

}  // namespace offroad
