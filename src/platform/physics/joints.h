#pragma once
// Joints between this object's Rigidbody and connectedBody (the world when
// none). Anchors are in each body's object frame; axes in this object's frame.
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "platform/math/mathf.h"

namespace eng {

class Rigidbody;
namespace phys {
struct JointState;
class PhysicsWorld;
}  // namespace phys

struct JointLimits {
  float min = 0;  // degrees
  float max = 0;
  float bounciness = 0;
  template <class V>
  void Visit(V& v) {
    v.field("min", min);
    v.field("max", max);
    v.field("bounciness", bounciness);
  }
};

class Joint : public Component {
 public:
  static constexpr uint8_t kPhysicsKind = 3;
  ~Joint() override;

  Rigidbody* connectedBody() const { return connectedBody_.get(); }
  void SetConnectedBody(Rigidbody* rb);
  const Vector3& anchor() const { return anchor_; }
  void SetAnchor(const Vector3& a);
  // In connectedBody's object frame (world frame without a body). With
  // autoConfigureConnectedAnchor it is computed so the anchors meet as the
  // bodies stand when the joint is made.
  const Vector3& connectedAnchor() const { return connectedAnchor_; }
  void SetConnectedAnchor(const Vector3& a);
  bool autoConfigureConnectedAnchor() const { return autoConfigureConnectedAnchor_; }
  void SetAutoConfigureConnectedAnchor(bool a);
  const Vector3& axis() const { return axis_; }
  void SetAxis(const Vector3& a);
  // Whether the two bodies still collide with each other.
  bool enableCollision() const { return enableCollision_; }
  void SetEnableCollision(bool e);
  // The joint is destroyed when its constraint force (N) or torque (N m)
  // exceeds these; Infinity never breaks.
  float breakForce() const { return breakForce_; }
  void SetBreakForce(float f);
  float breakTorque() const { return breakTorque_; }
  void SetBreakTorque(float t);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  phys::JointState* physicsState() const { return state_; }

 protected:
  Joint() = default;
  void MarkDirty();
  template <class V>
  void VisitCommon(V& v) {
    v.field("connectedBody", connectedBody_);
    v.field("anchor", anchor_);
    v.field("connectedAnchor", connectedAnchor_);
    v.field("autoConfigureConnectedAnchor", autoConfigureConnectedAnchor_);
    v.field("axis", axis_);
    v.field("enableCollision", enableCollision_);
    v.field("breakForce", breakForce_);
    v.field("breakTorque", breakTorque_);
  }

 private:
  friend class phys::PhysicsWorld;
  Ref<Rigidbody> connectedBody_;
  Vector3 anchor_{0, 0, 0};
  Vector3 connectedAnchor_{0, 0, 0};
  bool autoConfigureConnectedAnchor_ = true;
  Vector3 axis_{1, 0, 0};
  bool enableCollision_ = false;
  float breakForce_ = Mathf::Infinity;
  float breakTorque_ = Mathf::Infinity;
  phys::JointState* state_ = nullptr;
};

class HingeJoint final : public Joint {
 public:
  bool useLimits() const { return useLimits_; }
  void SetUseLimits(bool u);
  const JointLimits& limits() const { return limits_; }
  void SetLimits(const JointLimits& l);
  // Degrees about the axis since the joint was made.
  float angle() const;

  template <class V>
  void Visit(V& v) {
    VisitCommon(v);
    v.field("useLimits", useLimits_);
    v.field("limits", limits_);
  }

 private:
  friend class phys::PhysicsWorld;
  bool useLimits_ = false;
  JointLimits limits_;
};

enum class ConfigurableJointMotion { Locked, Limited, Free };

// Six degrees of freedom, each locked, limited or free. The joint frame has x
// along `axis` and y along `secondaryAxis`; linear limits are one distance
// for all limited linear axes, angular limits are degrees.
class ConfigurableJoint final : public Joint {
 public:
  ConfigurableJointMotion xMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion yMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion zMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion angularXMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion angularYMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion angularZMotion = ConfigurableJointMotion::Free;
  Vector3 secondaryAxis{0, 1, 0};
  float linearLimit = 0;          // metres, each limited linear axis moves in [-l, l]
  float lowAngularXLimit = 0;     // degrees
  float highAngularXLimit = 0;
  float angularYLimit = 0;        // [-l, l], at most 90
  float angularZLimit = 0;

  // Motions and limits are read when the joint is made; call after changing them.
  void Apply() { MarkDirty(); }

  template <class V>
  void Visit(V& v) {
    VisitCommon(v);
    v.field("xMotion", xMotion);
    v.field("yMotion", yMotion);
    v.field("zMotion", zMotion);
    v.field("angularXMotion", angularXMotion);
    v.field("angularYMotion", angularYMotion);
    v.field("angularZMotion", angularZMotion);
    v.field("secondaryAxis", secondaryAxis);
    v.field("linearLimit", linearLimit);
    v.field("lowAngularXLimit", lowAngularXLimit);
    v.field("highAngularXLimit", highAngularXLimit);
    v.field("angularYLimit", angularYLimit);
    v.field("angularZLimit", angularZLimit);
  }
};

}  // namespace eng

ENG_ENUM_NAMES(eng::ConfigurableJointMotion, "Locked", "Limited", "Free");
