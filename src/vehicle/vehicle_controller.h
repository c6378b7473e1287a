#pragma once
// The root of every drivable car: owns the modules, holds the rigid body and
// runs the whole vehicle step once per rendered frame, while each wheel's
// suspension and tyre forces run at every physics step in WheelController.
#include <memory>
#include <vector>

#include "platform/core/gameobject.h"
#include "platform/core/reflect.h"
#include "vehicle/debug/marked_fields.h"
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
class Material;
class Renderer;
class Rigidbody;
struct Collision;
}  // namespace eng

namespace offroad {

class GroundDetection;

enum class VehicleCollisionState : int32_t { Enter = 0, Stay = 1, None = 2 };
enum class ColorizeType : int32_t { ReplaceMaterial = 0, FindMaterial = 1 };

// A window whose tint is painted: the renderer and its glass material's slot.
struct WindowTint {
  Ref<eng::Renderer> glassRenderer;
  int glassMaterialId = 0;
  template <class V>
  void Visit(V& v) {
    v.field("glassRenderer", glassRenderer);
    v.field("glassMaterialId", glassMaterialId);
  }
};

struct VehicleControllerSettings {
  Ref<eng::GameObject> audioSourceObject;  // the object that carries the car's audio sources
  // Paint targets.
  std::shared_ptr<eng::Material> carBodyMaterial, rimsMaterial, glassMaterial, headlightMaterial, arrowsMaterial;
  std::vector<Ref<eng::Renderer>> coloredRenderers;  // body renderers to paint
  ColorizeType colorizeType = ColorizeType::ReplaceMaterial;
  std::vector<WindowTint> glassRenderers;
  std::vector<Ref<eng::Renderer>> headlightRenderers, arrowsRenderers;
  std::vector<Ref<eng::GameObject>> Colliders;  // the car's collider objects
  float forwardSlipThreshold = 0.35f;  // forward slip ratio above which a wheel spins
  float sideSlipThreshold = 0.1f;      // side slip (degrees / 80) above which a wheel skids
  float speedLimiter = 0;              // m/s, kept with the car's data; no step reads it
  bool freezeWhenStill = true;         // rest damping of a car standing still
  bool freezeWhenInactive = true;      // the same for a suspended car

  template <class V>
  void Visit(V& v) {
    v.field("audioSourceObject", audioSourceObject);
    v.field("carBodyMaterial", carBodyMaterial);
    v.field("rimsMaterial", rimsMaterial);
    v.field("glassMaterial", glassMaterial);
    v.field("headlightMaterial", headlightMaterial);
    v.field("arrowsMaterial", arrowsMaterial);
    v.field("coloredRenderers", coloredRenderers);
    v.field("colorizeType", colorizeType);
    v.field("glassRenderers", glassRenderers);
    v.field("headlightRenderers", headlightRenderers);
    v.field("arrowsRenderers", arrowsRenderers);
    v.field("Colliders", Colliders);
    v.field("forwardSlipThreshold", forwardSlipThreshold);
    v.field("sideSlipThreshold", sideSlipThreshold);
    v.field("speedLimiter", speedLimiter);
    v.field("freezeWhenStill", freezeWhenStill);
    v.field("freezeWhenInactive", freezeWhenInactive);
  }
};

class VehicleController : public eng::Behaviour, public VehicleControllerSettings {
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
  // Per body renderer, the slot of its body material; 999 for none.
  std::vector<int32_t> coloredRenderersMaterialIndexes;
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
  // The last collision reported, kept for as long as it lasts (storage reused
  // from contact to contact); see CollisionInfo().
  std::unique_ptr<eng::Collision> collisionInfo;
  bool hasCollisionInfo = false;
  bool initialized = false;
  // Grounded wheels counted by the last surface lookup.
  int groundedCount = 0;

  // Hooks.
  void Awake() override;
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
  // Null while no collision lasts.
  const eng::Collision* CollisionInfo() const { return hasCollisionInfo ? collisionInfo.get() : nullptr; }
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
    VehicleControllerSettings::Visit(v);
    v.method("Activate", &VehicleController::Activate);
    v.method("Suspend", &VehicleController::Suspend);
  }

  // Telemetry (vehicle/debug/marked_fields.h).
  template <class R>
  void Marked(R& r) {
    r.telemetry("SpeedKPH", SpeedKPH());
    r.telemetry("ForwardVelocity", ForwardVelocity());
    r.telemetry("ForwardAcceleration", ForwardAcceleration());
    r.telemetry("Load", Load());
    r.telemetry("WheelSpin", WheelSpin());
    r.telemetry("WheelSkid", WheelSkid());
  }

 private:
  void SurfaceLookup();
  void RestDamping();
  void CollisionStep(const eng::Collision& c);
  void KeepCollision(const eng::Collision& c);
  void BuildPaintIndexes();
};

}  // namespace offroad

ENG_ENUM_NAMES(offroad::VehicleCollisionState, "Enter", "Stay", "None");
ENG_ENUM_NAMES(offroad::ColorizeType, "ReplaceMaterial", "FindMaterial");
