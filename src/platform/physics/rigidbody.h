#pragma once
// A rigid body: the colliders at and below its object (down to the next body)
// make its compound shape, its inertia and, unless set, its centre of mass.
//
// Forces, torques and impulses of every mode gather between steps and all act
// in the next physics step, then are cleared; reading velocity straight after
// AddForce(..., Impulse) still gives the old value. Any non-zero force, torque
// or impulse wakes a sleeping body.
//
// Damping is the project's own, applied once per step before the solver:
//   v <- v / (1 + drag * dt),  w <- w / (1 + angularDrag * dt)
// so large values (rest damping reaches 50) stay stable. Then |w| is clamped
// to maxAngularVelocity.
#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/reflect.h"
#include "platform/math/mathf.h"

namespace eng {

namespace phys {
struct BodyState;
class PhysicsWorld;
}  // namespace phys

enum class ForceMode {
  Force,           // N, over the step
  Acceleration,    // m/s^2, over the step, mass ignored
  Impulse,         // N s, at once
  VelocityChange,  // m/s, at once, mass ignored
};

// World axes, for positions and rotations alike.
enum RigidbodyConstraints : int {
  kConstraintsNone = 0,
  kFreezePositionX = 1 << 1,
  kFreezePositionY = 1 << 2,
  kFreezePositionZ = 1 << 3,
  kFreezeRotationX = 1 << 4,
  kFreezeRotationY = 1 << 5,
  kFreezeRotationZ = 1 << 6,
  kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
  kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
  kFreezeAll = kFreezePosition | kFreezeRotation,
};

// Discrete, or swept (continuous) for fast bodies.
enum class CollisionDetectionMode { Discrete, Continuous, ContinuousDynamic, ContinuousSpeculative };

class Rigidbody final : public Component {
 public:
  static constexpr uint8_t kPhysicsKind = 1;
  Rigidbody();
  ~Rigidbody() override;

  float mass() const { return mass_; }
  void SetMass(float m);  // clamped to >= 1e-7
  float drag() const { return drag_; }
  void SetDrag(float d);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float d);
  float maxAngularVelocity() const { return maxAngularVelocity_; }
  void SetMaxAngularVelocity(float w);
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool g);
  // Kinematic bodies follow their transform (or MovePosition/MoveRotation)
  // and push dynamic bodies; forces do nothing to them.
  bool isKinematic() const { return isKinematic_; }
  void SetIsKinematic(bool k);
  int constraints() const { return constraints_; }
  void SetConstraints(int c);  // RigidbodyConstraints bits
  bool freezeRotation() const { return (constraints_ & kFreezeRotation) == kFreezeRotation; }
  void SetFreezeRotation(bool f);
  CollisionDetectionMode collisionDetectionMode() const { return collisionDetectionMode_; }
  void SetCollisionDetectionMode(CollisionDetectionMode m);

  // Centre of mass in the object's local frame. Computed from the colliders
  // (volume-weighted) until set; setting it keeps the object where it is.
  Vector3 centerOfMass() const;
  void SetCenterOfMass(const Vector3& localPoint);
  void ResetCenterOfMass();  // back to the value computed from the colliders
  Vector3 worldCenterOfMass() const;
  // Principal moments (kg m^2) from the colliders at the computed centre,
  // and the rotation of the principal axes in the object's frame.
  Vector3 inertiaTensor() const;
  Quaternion inertiaTensorRotation() const;

  // World frame.
  Vector3 velocity() const;
  void SetVelocity(const Vector3& v);  // wakes the body when non-zero
  Vector3 angularVelocity() const;     // rad/s
  void SetAngularVelocity(const Vector3& w);
  // Velocity of the body at a world point (v + w x (p - centre of mass)).
  Vector3 GetPointVelocity(const Vector3& worldPoint) const;
  Vector3 GetRelativePointVelocity(const Vector3& localPoint) const;

  // The body's pose in the physics world (the object's origin, not the centre
  // of mass). Setting it teleports the body and its transform at once.
  Vector3 position() const;
  Quaternion rotation() const;
  void SetPosition(const Vector3& p);
  void SetRotation(const Quaternion& q);
  // Kinematic: reach this pose by the end of the next step, pushing what is in
  // the way. Dynamic: a teleport at the next step.
  void MovePosition(const Vector3& p);
  void MoveRotation(const Quaternion& q);

  void AddForce(const Vector3& f, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(const Vector3& localF, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vector3& t, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(const Vector3& localT, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vector3& f, const Vector3& worldPoint, ForceMode mode = ForceMode::Force);

  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  template <class V>
  void Visit(V& v) {
    v.field("mass", mass_);
    v.field("drag", drag_);
    v.field("angularDrag", angularDrag_);
    v.field("maxAngularVelocity", maxAngularVelocity_);
    v.field("useGravity", useGravity_);
    v.field("isKinematic", isKinematic_);
    v.field("constraints", constraints_);
    v.field("collisionDetectionMode", collisionDetectionMode_);
  }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  phys::BodyState* physicsState() const { return state_; }

 private:
  friend class phys::PhysicsWorld;
  float mass_ = 1;
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  float maxAngularVelocity_ = 7;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  int constraints_ = kConstraintsNone;
  CollisionDetectionMode collisionDetectionMode_ = CollisionDetectionMode::Discrete;
  phys::BodyState* state_ = nullptr;
};

}  // namespace eng

ENG_ENUM_NAMES(eng::CollisionDetectionMode, "Discrete", "Continuous", "ContinuousDynamic", "ContinuousSpeculative");
