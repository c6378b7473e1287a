#pragma once
// Turns the horizontal input into wheel steer angles with speed-dependent
// lock, rate limits and self-centring, skid-steers tracked cars, and turns
// the visible steering wheel.
#include <vector>

#include "vehicle/debug/marked_fields.h"
#include "platform/core/component.h"
#include "vehicle/vehicle_common.h"

namespace eng {
class GameObject;
class Transform;
}

namespace offroad {

class VehicleController;

// What the driver's cabin hands expose to the steering: the visible wheel
// angle they follow. The hands themselves are the game's.
class SteeringHands : public eng::Behaviour {
 public:
  float steerangle = 0;  // degrees, negative while steering left
};

struct SteeringSettings {
  float lowSpeedAngle = 30;          // degrees of lock at rest
  float highSpeedAngle = 14;         // degrees of lock at and above crossoverSpeed
  float crossoverSpeed = 35;         // m/s
  float degreesPerSecondLimit = 250;  // degrees per second, base steering rate
  float steeringWheelTurnRatio = 2;  // steering-wheel degrees per degree of steering
  Ref<eng::GameObject> steeringWheel;  // the visible steering wheel, optional
  Ref<SteeringHands> steeringHands;    // the driver's cabin hands, optional
  float trackedSteerIntensity = 1;   // 0..1 brake strength of skid steering
  float smoothing = 1;               // rate factor of the visible wheel on tilt and wheel input

  template <class V>
  void Visit(V& v) {
    v.field("lowSpeedAngle", lowSpeedAngle);
    v.field("highSpeedAngle", highSpeedAngle);
    v.field("crossoverSpeed", crossoverSpeed);
    v.field("degreesPerSecondLimit", degreesPerSecondLimit);
    v.field("steeringWheelTurnRatio", steeringWheelTurnRatio);
    v.field("steeringWheel", steeringWheel);
    v.field("steeringHands", steeringHands);
    v.field("trackedSteerIntensity", trackedSteerIntensity);
    v.field("smoothing", smoothing);
  }
};

class Steering : public SteeringSettings {
 public:
  float steeringHandsAngle = 0;  // degrees; the driver's hands follow it
  float angleFortSteeringWheel = 0;  // degrees
  float angle = 0;                   // degrees, road-wheel steer angle
  float feedBackCoeff = 0;
  Vector3 initialSteeringWheelRotation{0, 0, 0};  // degrees, each 0..360
  float targetAngle = 0;
  float slipPercentOnForwardAxle = 0;
  VehicleController* vc = nullptr;
  float smoothcorrector = 0;
  float zAngle = 0, lastZAngle = 0;

  void Initialize(VehicleController* v);
  void Steer();
  void AdjustGeometry();
  float Angle() const { return angle; }

  // Tuning (vehicle/debug/marked_fields.h).
  template <class R>
  void Marked(R& r) {
    r.setting("lowSpeedAngle", lowSpeedAngle, ShowInSettings(0, 60, 1));
    r.setting("highSpeedAngle", highSpeedAngle, ShowInSettings(0, 60, 1));
  }

 private:
  // What AdjustGeometry last left in each wheel's transform, so a wheel
  // untouched since is passed over without reading its angles back.
  struct AppliedGeometry {
    const eng::Transform* wheel = nullptr;
    Quaternion rotation{1, 0, 0, 0};
    float caster = 0, toe = 0;
  };
  std::vector<AppliedGeometry> applied_;  // two per axle, left then right
  static void SetCasterAndToe(eng::Transform* t, float caster, float toe, AppliedGeometry& applied);
};

}  // namespace offroad
