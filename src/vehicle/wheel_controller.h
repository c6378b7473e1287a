#pragma once
// One wheel of a car turned into forces on the car's rigid body: at every
// physics step it finds the ground with rays over the tyre's footprint (or
// one ray), works the spring, damper and bump stop, spins the wheel, and
// pushes the body with the suspension and tyre forces at the contact.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/layers.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "vehicle/debug/marked_fields.h"
#include "vehicle/friction_preset.h"
#include "vehicle/vehicle_common.h"
#include "vehicle/wheel_ray_pass.h"

namespace eng {
class Rigidbody;
class GameObject;
class Transform;
}  // namespace eng

namespace offroad {

// The authored part of the wheel's records and of the controller; the
// controller's records derive from these and add their run-time state.
struct WheelControllerSettings {
  enum Side : int32_t { Left = -1, Center = 0, Right = 1, Auto = 2 };

  struct FrictionSettings {
    float forceCoefficient = 1.1f;  // multiplies the friction force
    float slipCoefficient = 1.0f;   // multiplies the forward slip
    float maxForce = 0.0f;          // N; above 0 the force is clamped to it
    template <class V>
    void Visit(V& v) {
      v.field("forceCoefficient", forceCoefficient);
      v.field("slipCoefficient", slipCoefficient);
      v.field("maxForce", maxForce);
    }
  };

  struct DamperSettings {
    AnimationCurve dampingCurve;        // force factor over damper speed in m/s
    float unitBumpForce = 800.0f;       // N per unit of the curve, compressing
    float unitReboundForce = 1000.0f;   // N per unit of the curve, extending
    template <class V>
    void Visit(V& v) {
      v.field("dampingCurve", dampingCurve);
      v.field("unitBumpForce", unitBumpForce);
      v.field("unitReboundForce", unitReboundForce);
    }
  };

  struct SpringSettings {
    float maxLength = 0.3f;      // m of travel
    AnimationCurve forceCurve;   // force factor over the compressed fraction 0..1
    float maxForce = 22000.0f;   // N
    template <class V>
    void Visit(V& v) {
      v.field("maxLength", maxLength);
      v.field("forceCurve", forceCurve);
      v.field("maxForce", maxForce);
    }
  };

  struct WheelSettings {
    float mass = 25.0f;        // kg
    float rimOffset = 0.0f;    // m, outward from the controller
    float tireRadius = 0.4f;   // m
    float width = 0.25f;       // m
    AnimationCurve camberCurve;  // degrees over the spring's extended fraction
    Ref<eng::GameObject> visual;       // the rendered wheel
    Ref<eng::GameObject> nonRotating;  // a part that follows the wheel without spinning
    template <class V>
    void Visit(V& v) {
      v.field("mass", mass);
      v.field("rimOffset", rimOffset);
      v.field("tireRadius", tireRadius);
      v.field("width", width);
      v.field("camberCurve", camberCurve);
      v.field("visual", visual);
      v.field("nonRotating", nonRotating);
    }
  };

  eng::LayerMask scanIgnoreLayers{1 << 2};  // layers the rays pass
  int forwardScanResolution = 8;            // rays along the tyre
  int sideToSideScanResolution = 3;         // rays across it
  bool debug = false;
  Ref<eng::GameObject> parent;  // the object with the car's body; found when not set
  bool useRimCollider = true;
  Side vehicleSide = Auto;      // Auto is resolved from the position when created
  // The surface the wheel starts on; the ground detection sets it after.
  FrictionPresetEnum activeFrictionPresetEnum = FrictionPresetEnum::TarmacDry;
  bool singleRay = false;       // one ray instead of the grid; suspended cars set it
  bool trackedVehicle = false;
  float trackedOffset = 0;      // m the visual sits lower on a tracked car
  bool applyForceToOthers = false;  // push a body under the tyre back

  template <class V>
  void Visit(V& v) {
    v.field("scanIgnoreLayers", scanIgnoreLayers);
    v.field("forwardScanResolution", forwardScanResolution);
    v.field("sideToSideScanResolution", sideToSideScanResolution);
    v.field("debug", debug);
    v.field("parent", parent);
    v.field("useRimCollider", useRimCollider);
    v.field("vehicleSide", vehicleSide);
    v.field("activeFrictionPresetEnum", activeFrictionPresetEnum);
    v.field("singleRay", singleRay);
    v.field("trackedVehicle", trackedVehicle);
    v.field("trackedOffset", trackedOffset);
    v.field("applyForceToOthers", applyForceToOthers);
  }
};

class WheelController : public eng::Behaviour, public WheelControllerSettings {
 public:
  struct Friction : FrictionSettings {
    float initialForceCoefficient = 1.1f;  // the side coefficient as authored
    float slip = 0.0f;   // forward: ratio; side: slip angle in degrees / 80
    float speed = 0.0f;  // m/s along the direction
    float force = 0.0f;  // N
  };

  struct Damper : DamperSettings {
    float force = 0.0f;     // N, + pushes the body up
    float maxForce = 0.0f;  // the unit force in use this step
  };

  struct Spring : SpringSettings {
    float length = 0, prevLength = 0, compressionPercent = 0, force = 0, velocity = 0;
    Vector3 targetPoint{0, 0, 0};
    float overflow = 0, prevOverflow = 0, overflowVelocity = 0, bottomOutForce = 0;
    bool bottomedOut = false, overExtended = false;
  };

  struct Wheel : WheelSettings {
    float rpm = 0;
    Vector3 prevWorldPosition{0, 0, 0}, worldPosition{0, 0, 0}, prevGroundPoint{0, 0, 0};
    Quaternion worldRotation{1, 0, 0, 0};
    float camberAngle = 0;  // degrees
    float inertia = 0;      // kg m^2
    float angularVelocity = 0, freeRollingAngularVelocity = 0, residualAngularVelocity = 0;  // rad/s
    float steerAngle = 0;     // degrees
    float rotationAngle = 0;  // degrees
    Ref<eng::GameObject> rim;
    Ref<eng::Transform> rimCollider;
    Vector3 up{0, 1, 0}, inside{-1, 0, 0}, forward{0, 0, 1}, right{1, 0, 0};
    Vector3 velocity{0, 0, 0}, prevVelocity{0, 0, 0}, acceleration{0, 0, 0};
    float tireLoad = 0;     // N
    float motorTorque = 0;  // N m
    float brakeTorque = 0;  // N m, never negative
    Vector3 nonRotatingPostionOffset{0, 0, 0};
  };

  struct WheelHit {
    eng::RaycastHit raycastHit;
    float angleForward = 0;
    float distanceFromTire = 0;
    Vector2 offset{0, 0};
    float weight = 0;
    bool valid = false;
    float curvatureOffset = 0;
    Vector3 groundPoint{0, 0, 0};
    Vector3 forwardDir{0, 0, 1}, sidewaysDir{1, 0, 0};
    float forwardSlip = 0, sidewaysSlip = 0;
    float force = 0;
    const Vector3& point() const { return raycastHit.point; }
    const Vector3& normal() const { return raycastHit.normal; }
    eng::Collider* collider() const { return raycastHit.collider; }
  };

  // --- the records and the run-time state ---
  Wheel wheel;
  Spring spring;
  Damper damper;
  Friction fFriction;
  Friction sFriction;
  std::vector<WheelHit> wheelHits;
  bool hasHit = true;
  bool prevHasHit = true;
  Ref<eng::Rigidbody> parentRigidbody;
  const FrictionPreset* activeFrictionPreset = nullptr;
  WheelHit wheelHit;
  WheelHit singleWheelHit;
  float maxPutDownForce = 0;
  float powerReduction = 1;
  float speedReduction = 1;
  // Set by the car each vehicle step: it stands frozen with a brake or the
  // handbrake on, so the tyre holds the contact sideways as well.
  bool holdAtRest = false;
  // Working state of the step, kept for inspection and the sound and effects.
  int minDistRayIndex = -1;
  int validCount = 0;
  float rayLength = 0;
  Vector3 totalForce{0, 0, 0};
  Vector3 forcePoint{0, 0, 0};
  float prevForwardSpeed = 0;
  float prevSideSpeed = 0;
  float prevFreeRollingAngularVelocity = 0;

  // --- hooks ---
  void Awake() override;
  void FixedUpdate() override;
  void OnDestroy() override;

  // --- properties ---
  float brakeTorque() const { return wheel.brakeTorque; }
  void SetBrakeTorque(float t);
  float motorTorque() const { return wheel.motorTorque; }
  void SetMotorTorque(float t) { wheel.motorTorque = Finite(t); }
  float steerAngle() const { return wheel.steerAngle; }
  void SetSteerAngle(float a) { wheel.steerAngle = Finite(a); }
  bool isGrounded() const { return hasHit; }
  float mass() const { return wheel.mass; }
  void SetMass(float m) { wheel.mass = m; }
  float radius() const { return wheel.tireRadius; }
  void SetRadius(float r);
  float tireRadius() const { return wheel.tireRadius; }
  void SetTireRadius(float r) { SetRadius(r); }
  float rimOffset() const { return wheel.rimOffset; }
  void SetRimOffset(float o) { wheel.rimOffset = o; }
  float tireWidth() const { return wheel.width; }
  void SetTireWidth(float w) { wheel.width = w; }
  float rpm() const { return wheel.rpm; }
  float angularVelocity() const { return wheel.angularVelocity; }
  float speed() const { return fFriction.speed; }
  float camber() const { return wheel.camberAngle; }
  void SetCamber(float camberAtTop, float camberAtBottom);
  void SetCamber(float camber) { SetCamber(camber, camber); }
  void SetCamber(const AnimationCurve& c) { wheel.camberCurve = c; }
  float springLength() const { return spring.maxLength; }
  void SetSpringLength(float l) { spring.maxLength = l; }
  float springTravel() const { return spring.length; }
  // The extended fraction of the travel, 1 - compression.
  float springCompression() const { return 1.0f - spring.compressionPercent; }
  float springVelocity() const { return spring.velocity; }
  bool springBottomedOut() const { return spring.bottomedOut; }
  bool springOverExtended() const { return spring.overExtended; }
  float suspensionForce() const { return spring.force; }
  void SetSuspensionForce(float f) { spring.force = f; }
  float springMaximumForce() const { return spring.maxForce; }
  void SetSpringMaximumForce(float f) { spring.maxForce = f; }
  const AnimationCurve& springCurve() const { return spring.forceCurve; }
  void SetSpringCurve(const AnimationCurve& c) { spring.forceCurve = c; }
  Vector3 SpringTravelPoint() const;
  float damperForce() const { return damper.force; }
  float MaxPutDownForce() const { return maxPutDownForce; }
  int VehicleSide() const { return int(vehicleSide); }
  void SetVehicleSide(Side s) { vehicleSide = s; }
  int ForwardScanResolution() const { return forwardScanResolution; }
  void SetForwardScanResolution(int r);
  int SideToSideScanResolution() const { return sideToSideScanResolution; }
  void SetSideToSideScanResolution(int r);
  eng::GameObject* Parent() const { return parent; }
  void SetParent(eng::GameObject* p) { parent = p; }
  eng::GameObject* Visual() const { return wheel.visual; }
  void SetVisual(eng::GameObject* v);
  eng::GameObject* NonRotating() const { return wheel.nonRotating; }
  void SetNonRotating(eng::GameObject* n) { wheel.nonRotating = n; }
  Vector3 pointVelocity() const;
  eng::LayerMask ScanIgnoreLayers() const { return scanIgnoreLayers; }
  void SetScanIgnoreLayers(eng::LayerMask m);
  void GetWorldPose(Vector3& position, Quaternion& rotation) const {
    position = wheel.worldPosition;
    rotation = wheel.worldRotation;
  }
  bool GetGroundHit(WheelHit& hit) const {
    hit = wheelHit;
    return hasHit;
  }
  const WheelHit& GroundHit() const { return wheelHit; }
  void SetActiveFrictionPreset(FrictionPresetEnum e);
  void SetActiveFrictionPreset(const FrictionPreset& p);
  static const FrictionPreset& GetFrictionPreset(int i) { return FrictionPreset::GetByIndex(i); }
  // -1 when point lies left of reference (local x < 0), else 1.
  static int DetermineSide(const Vector3& point, const eng::Transform& reference);
  static bool IsInLayerMask(int layer, eng::LayerMask mask) { return mask.Contains(layer); }
  int32_t rayMask() const { return rayMask_; }
  // The grid of rays, re-built when a resolution or the radius changes.
  void InitializeScanParams();

  template <class V>
  void Visit(V& v) {
    v.field("wheel", wheel);
    v.field("spring", spring);
    v.field("damper", damper);
    v.field("fFriction", fFriction);
    v.field("sFriction", sFriction);
    WheelControllerSettings::Visit(v);
  }

  // Tuning and telemetry of the wheel and its spring, damper and friction
  // (vehicle/debug/marked_fields.h).
  template <class R>
  void Marked(R& r) {
    r.setting("spring.maxForce", spring.maxForce, ShowInSettings("springForce", 2000, 100000, 1000));
    r.setting("spring.maxLength", spring.maxLength, ShowInSettings("springLength", 0.05f, 1, 0.01f));
    r.setting("damper.unitBumpForce", damper.unitBumpForce, ShowInSettings("bumpForce", 0, 10000, 100));
    r.setting("damper.unitReboundForce", damper.unitReboundForce, ShowInSettings("reboundForce", 0, 10000, 100));
    r.setting("fFriction.forceCoefficient", fFriction.forceCoefficient, ShowInSettings("forwardGrip", 0, 3, 0.05f));
    r.setting("sFriction.forceCoefficient", sFriction.forceCoefficient, ShowInSettings("sideGrip", 0, 3, 0.05f));
    r.telemetry("SpringCompression", springCompression());
    r.telemetry("SuspensionForce", suspensionForce());
    r.telemetry("ForwardFriction", fFriction.force);
    r.telemetry("SideFriction", sFriction.force);
  }

 private:
  void Initialize();
  void BuildRim();
  friend class WheelRayPass;
  using RayInputs = WheelRayInputs;
  RayInputs RayInputsNow(const Vector3& position, const Quaternion& rotation) const;
  // The rays made from `in`, into `out` (room for RayCount()); returns how many.
  size_t RayCommands(const RayInputs& in, eng::RaycastCommand* out) const;
  size_t RayCount() const { return singleRay ? 1 : wheelHits.size(); }
  void HitUpdate();
  void CalculateAverageWheelHit();
  void SuspensionUpdate();
  void CalculateWheelDirectionsAndRotations();
  void WheelUpdate();
  void FrictionUpdate();
  void UpdateForces();

  eng::Transform* trans_ = nullptr;
  eng::Transform* visualTrans_ = nullptr;
  eng::Ref<eng::Collider> rimBand_;  // the rim's collider, when it has one
  int32_t rayMask_ = ~(1 << 2);
  bool initialized_ = false;
  Vector3 transformUp_{0, 1, 0}, transformForward_{0, 0, 1}, transformRight_{1, 0, 0}, transformPosition_{0, 0, 0};
  Quaternion transformRotation_{1, 0, 0, 0};
  Quaternion steerQuaternion_{1, 0, 0, 0}, camberQuaternion_{1, 0, 0, 0}, totalRotation_{1, 0, 0, 0};
  Vector3 offsetPrecalc_{0, 0, 0};
  // Persistent buffers of the batched scan, one slot per grid ray.
  std::vector<eng::RaycastCommand> raycastCommands_;
  std::vector<eng::RaycastHit> raycastHits_;
  // Where this wheel's rays sit in the ray pass's batch, -1 when not in it,
  // and what they were made from.
  long long batchFirst_ = -1;
  RayInputs batchInputs_;
  uint32_t scanVersion_ = 0;  // bumped whenever the grid is re-built
};

}  // namespace offroad
