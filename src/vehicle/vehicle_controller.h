#pragma once
// The root of every drivable car: owns the modules, holds the rigid body and
// runs the whole vehicle step once per rendered frame, while each wheel's
// suspension and tyre forces run at every physics step in WheelController.
#include <vector>

#include "platform/core/gameobject.h"
#include "vehicle/modules/axle.h"
#include "vehicle/modules/brakes.h"
#include "vehicle/modules/damage_handler.h"
#include "vehicle/modules/driving_assists.h"
#include "vehicle/modules/effects.h"
#include "vehicle/modules/engine.h"
#include "vehicle/modules/flip_over.h"
#include "vehicle/modules/fuel.h"
#include "vehicle/modules/input_states.h"
#include "vehicle/modules/metrics.h"
#include "vehicle/modules/rigging.h"
#include "vehicle/modules/sound.h"
#include "vehicle/modules/steering.h"
#include "vehicle/modules/tracks.h"
#include "vehicle/modules/trailer_handler.h"
#include "vehicle/modules/transmission.h"
#include "vehicle/vehicle_common.h"

namespace eng {
class Rigidbody;
struct Collision;
}  // namespace eng

namespace offroad {

class GroundDetection;

enum class VehicleCollisionState : int32_t { Enter = 0, Stay = 1, None = 2 };

class VehicleController : public eng::Behaviour {
 public:
  VehicleController();
  ~VehicleController() override;

  bool active = true;
  InputStates input;
  Sound sound;
  Effects effects;
  Steering steering;
  Engine engine;
  Transmission transmission;
  std::vector<Axle> axles;
  Brakes brakes;
  std::vector<Wheel*> wheels;  // into `axles`: left then right of each axle
  bool wheelsIsNotOnGround = false;
  Tracks tracks;
  Ref<GroundDetection> groundDetection;
  DrivingAssists drivingAssists;
  DamageHandler damage;
  Fuel fuel;
  Rigging rigging;
  FlipOver flipOver;
  TrailerHandler trailer;
  Metrics metrics;
  float forwardSlipThreshold = 0.35f;
  float sideSlipThreshold = 0.1f;
  float speedLimiter = 0;
  bool freezeWhenStill = true;
  bool freezeWhenInactive = true;
  bool frozen = false, wasFrozen = false;
  float initialDrag = 0;
  float forwardVelocity = 0;
  float forwardAcceleration = 0;
  float load = 0;
  Vector3 velocity{0, 0, 0}, prevVelocity{0, 0, 0};
  Vector3 acceleration{0, 0, 0};
  bool wheelSpin = false, wheelSkid = false;
  Ref<eng::Rigidbody> vehicleRigidbody;
  VehicleCollisionState collisionState = VehicleCollisionState::None;
  bool hasCollisionInfo = false;
  bool initialized = false;
  // Grounded wheels counted by the last surface lookup.
  int groundedCount = 0;

  // Hooks.
  void Start() override;
  void Update() override;
  void OnCollisionEnter(const eng::Collision& c) override;
  void OnCollisionStay(const eng::Collision& c) override;
  void OnCollisionExit(const eng::Collision& c) override;

  bool Active() const { return active; }
  void SetActive(bool a);
  void Activate();
  void Suspend();
  void Initialize();

  float Speed() const { return std::fabs(forwardVelocity); }
  float SpeedKPH() const { return Speed() * 3.6f; }
  float SpeedMPH() const { return Speed() * 2.237f; }
  float ForwardVelocity() const { return forwardVelocity; }
  float ForwardAcceleration() const { return forwardAcceleration; }
  const Vector3& Acceleration() const { return acceleration; }
  float Load() const { return load; }
  const std::vector<Wheel*>& Wheels() const { return wheels; }
  bool WheelSpin() const { return wheelSpin; }
  bool WheelSkid() const { return wheelSkid; }
  VehicleCollisionState CollisionState() const { return collisionState; }
  int Direction() const;
  float WheelSpeed() const;
  float GetLoad() const;
  bool DetectWheelSkid();
  bool DetectWheelSpin();
  std::vector<Wheel*> GetWheels(int first, int last);
  float GetAverageWheelRPM() const;
  float GetRawAverageWheelRPM() const;
  float GetCorrectWheelRpm(const Wheel& w) const;
  float GetWheelZPosition(const WheelController& wc) const;
  static GroundDetection* FindGroundDetectionComponent();
  void SetDefaults();

  // The body's world pose and the car's axes, for the modules.
  eng::Rigidbody* body() const;

  template <class V>
  void Visit(V& v) {
    v.field("active", active);
    v.field("sound", sound);
    v.field("effects", effects);
    v.field("steering", steering);
    v.field("engine", engine);
    v.field("transmission", transmission);
    v.field("axles", axles);
    v.field("brakes", brakes);
    v.field("tracks", tracks);
    v.field("groundDetection", groundDetection);
    v.field("drivingAssists", drivingAssists);
    v.field("damage", damage);
    v.field("fuel", fuel);
    v.field("rigging", rigging);
    v.field("flipOver", flipOver);
    v.field("trailer", trailer);
    v.field("forwardSlipThreshold", forwardSlipThreshold);
    v.field("sideSlipThreshold", sideSlipThreshold);
    v.field("speedLimiter", speedLimiter);
    v.field("freezeWhenStill", freezeWhenStill);
    v.field("freezeWhenInactive", freezeWhenInactive);
    v.method("Activate", &VehicleController::Activate);
    v.method("Suspend", &VehicleController::Suspend);
  }

 private:
  void SurfaceLookup();
  void RestDamping();
  void CollisionStep(const eng::Collision& c);
};

}  // namespace offroad

ENG_ENUM_NAMES(offroad::VehicleCollisionState, "Enter", "Stay", "None");
