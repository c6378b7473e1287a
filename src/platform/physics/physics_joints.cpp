// Joints: hinge and configurable joints as Bullet constraints.
#include "platform/physics/internal/physics_world.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <algorithm>
#include <cmath>

#include "platform/core/gameobject.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/log/log.h"

namespace eng::phys {

// ---------------------------------------------------------------------------
// Joints

void PhysicsWorld::AddJoint(Joint* j) {
  // The state is made on the first add, and inWorld keeps a repeated add from listing the same
  // joint twice.
  if (!j->state_) {
    j->state_ = new JointState();
    j->state_->joint = j;
  }
  if (j->state_->inWorld) return;
  j->state_->inWorld = true;
  // No Bullet constraint is made here. The flags leave that to BuildJoint, which needs the bodies
  // to be in the world first.
  j->state_->dirty = true;
  joints_.push_back(j->state_);
  structureDirty_ = true;
}

// Frees the state for good, so a later AddJoint starts from a new one with its warning unspent.
void PhysicsWorld::RemoveJoint(Joint* j) {
  JointState* s = j->state_;
  if (!s) return;
  DropJoint(*s);
  // joints_ holds plain pointers, so the entry has to go before the state is deleted.
  if (s->inWorld) joints_.erase(std::remove(joints_.begin(), joints_.end(), s), joints_.end());
  delete s;
  j->state_ = nullptr;
}

// Takes down the constraint but leaves the state listed in joints_, so BuildJoint can use it to
// start afresh and RemoveJoint to clean up.
void PhysicsWorld::DropJoint(JointState& j) {
  if (j.constraint) {
    // The world keeps a plain pointer to the constraint, so it must let go before the constraint
    // is freed.
    world_->removeConstraint(j.constraint.get());
    j.constraint.reset();
  }
  j.a = j.b = nullptr;
}

namespace {
// Builds a right-handed frame whose X is the joint axis and whose Y is the part of the secondary
// axis square to it. Axis (1,0,0) with secondary (1,1,0) gives Y = (0,1,0) and Z = (0,0,1).
btMatrix3x3 JointBasis(const Vector3& axisW, const Vector3& secondaryW) {
  btVector3 x = ToBt(axisW);
  if (x.length2() < 1e-12f) x = btVector3(1, 0, 0);
  x.normalize();
  btVector3 y = ToBt(secondaryW);
  y = (y - x * x.dot(y));
  // A secondary axis that is zero or parallel to the main one leaves nothing to normalize, so a
  // perpendicular is picked instead.
  if (y.length2() < 1e-8f) {
    btVector3 q;
    btPlaneSpace1(x, y, q);
  }
  y.normalize();
  btVector3 z = x.cross(y);
  // The constructor takes its numbers row by row, so x, y and z end up as the columns.
  return btMatrix3x3(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
}
}  // namespace

void PhysicsWorld::BuildJoint(JointState& js) {
  DropJoint(js);
  // Cleared ahead of the early returns, so a build that gives up does not leave the joint marked
  // dirty.
  js.dirty = false;
  Joint* j = js.joint;
  Rigidbody* ra = j->GetComponent<Rigidbody>();
  if (!ra || !ra->state_ || !ra->state_->bodyInWorld) {
    if (!js.warned) Log::Warning("Joint on '" + j->gameObject()->name + "' needs a Rigidbody on its object");
    js.warned = true;
    return;
  }
  Rigidbody* rbB = j->connectedBody();
  BodyState* a = ra->state_;
  BodyState* b = rbB && rbB->state_ && rbB->state_->bodyInWorld ? rbB->state_ : nullptr;
  if (rbB && !b) return;  // the other body is not in the world yet
  Transform* ta = j->transform();
  const Vector3 anchorW = ta->TransformPoint(j->anchor());
  if (j->autoConfigureConnectedAnchor()) {
    // The connected anchor is kept in the other object's local space, or in world space when there
    // is no other body, and is read back the same way just below.
    j->connectedAnchor_ = b ? b->rb->transform()->InverseTransformPoint(anchorW) : anchorW;
  }
  const Vector3 connW = b ? b->rb->transform()->TransformPoint(j->connectedAnchor()) : j->connectedAnchor();
  // The frames are taken relative to the Bullet bodies' own transforms, while the anchors come
  // from the scene transforms.
  const btTransform wa = a->body->getWorldTransform();
  const btTransform wb = b ? b->body->getWorldTransform() : btTransform::getIdentity();
  const Vector3 axisW = ta->TransformDirection(j->axis());

  btTypedConstraint* made = nullptr;
  // Without a connected body the joint holds to the world (Bullet's fixed body
  // sits at the origin, so world frames serve as its frames).
  btRigidBody& other = b ? *b->body : btTypedConstraint::getFixedBody();
  if (auto* h = dynamic_cast<HingeJoint*>(j)) {
    btVector3 pivotA = wa.inverse() * ToBt(anchorW);
    // The same world axis goes into both bodies' spaces, so the two sides agree in the pose the
    // joint is built in. The transpose of a rotation is its inverse.
    btVector3 axisA = wa.getBasis().transpose() * ToBt(axisW);
    btVector3 pivotB = wb.inverse() * ToBt(connW);
    btVector3 axisB = wb.getBasis().transpose() * ToBt(axisW);
    auto* c = new btHingeConstraint(*a->body, other, pivotA, pivotB, axisA, axisB);
    // Negating also swaps the ends: limits of -30 to 90 degrees go in as -90 to 30, in radians.
    if (h->useLimits()) {
      // Bullet measures the hinge angle the other way round.
      c->setLimit(-h->limits().max * Mathf::Deg2Rad, -h->limits().min * Mathf::Deg2Rad, 0.9f, 0.3f,
                  1.0f - std::clamp(h->limits().bounciness, 0.0f, 1.0f));
    }
    made = c;
  } else if (auto* cj = dynamic_cast<ConfigurableJoint*>(j)) {
    // Both frames share this basis, so the current relative rotation counts as zero for the
    // angular limits.
    btMatrix3x3 basisW = JointBasis(axisW, ta->TransformDirection(cj->secondaryAxis));
    btTransform frameA(wa.getBasis().transpose() * basisW, wa.inverse() * ToBt(anchorW));
    btTransform frameB(wb.getBasis().transpose() * basisW, wb.inverse() * ToBt(connW));
    auto* d = new btGeneric6DofSpring2Constraint(*a->body, other, frameA, frameB, RO_XYZ);
    // Bullet reads a low limit above the high one as a free axis, hence 1 and -1 for free motion.
    // Equal limits lock it, and a linear limit of 0.5 allows -0.5 to 0.5.
    auto lin = [&](ConfigurableJointMotion m, float& lo, float& hi) {
      if (m == ConfigurableJointMotion::Locked) lo = hi = 0;
      else if (m == ConfigurableJointMotion::Limited) lo = -cj->linearLimit, hi = cj->linearLimit;
      else lo = 1, hi = -1;
    };
    float lo[3], hi[3];
    lin(cj->xMotion, lo[0], hi[0]);
    lin(cj->yMotion, lo[1], hi[1]);
    lin(cj->zMotion, lo[2], hi[2]);
    d->setLinearLowerLimit(btVector3(lo[0], lo[1], lo[2]));
    d->setLinearUpperLimit(btVector3(hi[0], hi[1], hi[2]));
    auto ang = [&](ConfigurableJointMotion m, float l, float h, float& alo, float& ahi) {
      if (m == ConfigurableJointMotion::Locked) alo = ahi = 0;
      else if (m == ConfigurableJointMotion::Limited) alo = l * Mathf::Deg2Rad, ahi = h * Mathf::Deg2Rad;
      else alo = 1, ahi = -1;
    };
    float al[3], ah[3];
    ang(cj->angularXMotion, cj->lowAngularXLimit, cj->highAngularXLimit, al[0], ah[0]);
    // Y is the middle angle of the XYZ order, which degenerates at 90 degrees, so a limit of 120
    // is cut to 89.
    ang(cj->angularYMotion, -std::min(cj->angularYLimit, 89.0f), std::min(cj->angularYLimit, 89.0f), al[1], ah[1]);
    ang(cj->angularZMotion, -cj->angularZLimit, cj->angularZLimit, al[2], ah[2]);
    d->setAngularLowerLimit(btVector3(al[0], al[1], al[2]));
    d->setAngularUpperLimit(btVector3(ah[0], ah[1], ah[2]));
    made = d;
  }
  if (!made) return;
  // Bullet has one threshold, an impulse, so the smaller limit is used and multiplied by the step
  // time: 1000 at a 0.02 s step becomes 20. An infinite limit leaves Bullet's default in place.
  float breakLimit = std::min(j->breakForce(), j->breakTorque());
  if (std::isfinite(breakLimit)) made->setBreakingImpulseThreshold(breakLimit * Time::fixedDeltaTime);
  made->setUserConstraintPtr(&js);
  // The second argument turns off collisions between the two linked bodies.
  world_->addConstraint(made, !j->enableCollision());
  js.constraint.reset(made);
  js.a = a;
  js.b = b;
  // The generations record which build of each body the constraint was made against; 0 stands for
  // the world.
  js.genA = a->generation;
  js.genB = b ? b->generation : 0;
  // A sleeping body would not respond to the new constraint until something else woke it.
  a->body->activate(true);
  if (b) b->body->activate(true);
}

}  // namespace eng::phys
