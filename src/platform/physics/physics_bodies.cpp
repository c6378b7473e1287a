// Bodies: their Bullet objects, flags, mass properties and rebuilds.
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
// Bodies

BodyState* PhysicsWorld::CreateBodyState(Rigidbody* rb) {
  // The new state is listed in allBodies_ only; AddBody puts it in bodies_ later. It is owned here
  // by raw pointer and lives until DestroyBodyState deletes it.
  auto* b = new BodyState();
  b->rb = rb;
  b->id = nextId_++;
  allBodies_.push_back(b);
  return b;
}

// Works whether or not RemoveBody ran first. Colliders and joints outlive the state, so each link
// to it is cut and marked dirty before the delete.
void PhysicsWorld::DestroyBodyState(Rigidbody* rb) {
  BodyState* b = rb->state_;
  if (!b) return;
  // Must come while b->colliders is still filled, since the contact pairs to end are found through
  // that list.
  RemoveBodyFromWorld(*b);
  if (b->inWorld) bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), b), bodies_.end());
  b->inWorld = false;
  for (ColliderState* s : b->colliders) {
    s->owner = nullptr;
    s->childIndex = -1;
    s->ownerDirty = true;
  }
  for (ColliderState* s : b->triggers) {
    s->owner = nullptr;
    s->ownerDirty = true;
  }
  for (JointState* j : joints_) {
    if (j->a == b || j->b == b) {
      DropJoint(*j);
      j->dirty = true;
    }
  }
  structureDirty_ = true;
  allBodies_.erase(std::remove(allBodies_.begin(), allBodies_.end(), b), allBodies_.end());
  delete b;
  rb->state_ = nullptr;
}

void PhysicsWorld::AddBody(Rigidbody* rb) {
  BodyState* b = rb->state_;
  if (!b || b->inWorld) return;
  // inWorld means listed in bodies_; bodyInWorld means the Bullet body is in world_. The first is
  // set here, the second only once AddBodyToWorld has run.
  b->inWorld = true;
  b->dirty = true;
  bodies_.push_back(b);
  b->syncedVersion = 0;
  // Colliders below (down to other bodies) now belong to it.
  for (ColliderState* s : colliders_)
    if (s->collider->transform() == rb->transform() || s->collider->transform()->IsChildOf(rb->transform()))
      s->ownerDirty = true;
  structureDirty_ = true;
  // Comes last, so the sync already sees the body, its colliders and the structure flagged as
  // changed.
  SyncTransforms(true);
}

void PhysicsWorld::RemoveBody(Rigidbody* rb) {
  BodyState* b = rb->state_;
  if (!b || !b->inWorld) return;
  if (b->body) {
    // Copies kept outside the Bullet body; RebuildBody starts from them when there is no body to
    // read.
    b->velocity = FromBt(b->body->getLinearVelocity());
    b->angularVelocity = FromBt(b->body->getAngularVelocity());
  }
  for (JointState* j : joints_)
    if (j->a == b || j->b == b) {
      DropJoint(*j);
      j->dirty = true;
    }
  for (ColliderState* s : b->colliders) {
    // Pairs end here, while the collider still knows its owner. The lists are cleared before
    // RemoveBodyFromWorld, so its own loop finds no colliders and no pair is ended twice.
    ExitPairsOf(s->id, true);
    s->ownerDirty = true;
    s->childIndex = -1;
    s->owner = nullptr;
  }
  for (ColliderState* s : b->triggers) {
    s->ownerDirty = true;
    s->owner = nullptr;
  }
  b->colliders.clear();
  b->triggers.clear();
  RemoveBodyFromWorld(*b);
  b->inWorld = false;
  bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), b), bodies_.end());
  structureDirty_ = true;
}

// Takes the Bullet body out but keeps the object itself. RebuildBody passes keepPairs, so touching
// pairs carry on across a rebuild instead of being ended.
void PhysicsWorld::RemoveBodyFromWorld(BodyState& b, bool keepPairs) {
  if (b.body && b.bodyInWorld) {
    if (!keepPairs)
      for (ColliderState* s : b.colliders) ExitPairsOf(s->id, false);
    world_->removeRigidBody(b.body.get());
  }
  b.bodyInWorld = false;
}

void PhysicsWorld::AddBodyToWorld(BodyState& b) {
  if (!b.body || b.bodyInWorld) return;
  // addRigidBody takes the broadphase bounds from the shape, so stale compound bounds have to be
  // recomputed first.
  if (b.boundsDirty && b.compound) b.compound->recalculateLocalAabb();
  b.boundsDirty = false;
  // Group and mask are given explicitly because the one-argument overload files kinematic bodies
  // as static, which do not pair with each other.
  world_->addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  b.bodyInWorld = true;
}

// Bullet places a body by its centre of mass and principal axes; comInverse takes that back to the
// object's frame. Outside the world the transform is the source.
btTransform PhysicsWorld::ObjectPose(const BodyState& b) const {
  if (b.body && b.bodyInWorld) return b.body->getWorldTransform() * b.comInverse;
  return PoseOf(BodyTransform(b));
}

void PhysicsWorld::ApplyBodyFlags(BodyState& b) {
  if (!b.body) return;
  Rigidbody* rb = b.rb;
  btRigidBody* body = b.body.get();
  // Bullet calls the contact-added callback only for contacts where an object carries this flag.
  int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  if (rb->isKinematic()) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  body->setCollisionFlags(flags);
  if (rb->isKinematic()) {
    // Zero mass means infinite mass to Bullet, so contacts cannot push a kinematic body.
    // setMassProps also updates the static bit in the collision flags, so it follows
    // setCollisionFlags.
    body->setMassProps(0, btVector3(0, 0, 0));
    body->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    body->setMassProps(rb->mass(), ToBt(b.inertia));
    // Only the kinematic "never sleep" state is lifted; a sleeping body stays asleep. It has to be
    // forced, because setActivationState does not leave DISABLE_DEACTIVATION.
    if (body->getActivationState() == DISABLE_DEACTIVATION) body->forceActivationState(ACTIVE_TAG);
  }
  body->updateInertiaTensor();
  body->setDamping(0, 0);
  body->setGravity(btVector3(0, 0, 0));
  // Without this flag addRigidBody would replace the zero gravity set above with the world's own.
  body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  int c = rb->constraints();
  body->setLinearFactor(btVector3(c & kFreezePositionX ? 0 : 1, c & kFreezePositionY ? 0 : 1, c & kFreezePositionZ ? 0 : 1));
  body->setAngularFactor(btVector3(c & kFreezeRotationX ? 0 : 1, c & kFreezeRotationY ? 0 : 1, c & kFreezeRotationZ ? 0 : 1));
  if (rb->collisionDetectionMode() != CollisionDetectionMode::Discrete && b.compound) {
    btVector3 lo, hi;
    b.compound->getAabb(btTransform::getIdentity(), lo, hi);
    btVector3 e = (hi - lo) * 0.5f;
    // Smallest half extent, at least 1 cm. Half extents of (2, 0.75, 1) give a threshold of 0.75,
    // so sweeping starts once a step moves the body further than that, with a sphere of radius
    // 0.675.
    float r = std::max(0.01f, std::min({e.x(), e.y(), e.z()}));
    body->setCcdMotionThreshold(r);
    body->setCcdSweptSphereRadius(r * 0.9f);
  } else {
    body->setCcdMotionThreshold(0);
  }
}

// Does nothing for a body outside the world: RebuildBody applies the flags before it adds the
// body.
void PhysicsWorld::BodyPropsChanged(BodyState& b) {
  if (!b.body || !b.bodyInWorld) return;
  bool wasKinematic = b.body->isKinematicObject();
  if (wasKinematic != b.rb->isKinematic()) {
    // Re-enter the world so Bullet files the body under its new kind.
    world_->removeRigidBody(b.body.get());
    ApplyBodyFlags(b);
    if (!b.rb->isKinematic()) {
      // A body turned dynamic starts from rest. The rebuild requested below reads its velocities
      // from this body, so it carries the zeros over.
      b.body->setLinearVelocity(btVector3(0, 0, 0));
      b.body->setAngularVelocity(btVector3(0, 0, 0));
      b.body->activate(true);
    }
    world_->addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    for (ColliderState* s : b.colliders) s->shapeDirty = true;  // non-convex meshes differ
    b.dirty = true;
    structureDirty_ = true;
  } else {
    ApplyBodyFlags(b);
  }
}

void PhysicsWorld::BodyMassChanged(BodyState& b) {
  // Mass enters the inertia tensor only in RebuildBody, so a change just asks for a rebuild.
  b.dirty = true;
  structureDirty_ = true;
}

void PhysicsWorld::RebuildBody(BodyState& b) {
  b.dirty = false;
  ++b.generation;
  Rigidbody* rb = b.rb;
  // Read before the body leaves the world, because ObjectPose falls back to the transform after
  // that.
  const btTransform objPose = (b.body && b.bodyInWorld) ? ObjectPose(b) : PoseOf(BodyTransform(b));
  const btTransform objInv = PoseOf(BodyTransform(b)).inverse();
  // Out of the world before any shape it holds is rebuilt.
  Vector3 v = b.velocity, w = b.angularVelocity;
  int activation = ACTIVE_TAG;
  if (b.body) {
    v = FromBt(b.body->getLinearVelocity());
    w = FromBt(b.body->getAngularVelocity());
    activation = b.body->getActivationState();
    RemoveBodyFromWorld(b, true);
    // Constraints hold the old body: drop them; the sync makes them again.
    for (JointState* j : joints_)
      if (j->a == &b || j->b == &b) {
        DropJoint(*j);
        j->dirty = true;
      }
  }

  // Child poses in the object frame, and mass properties from them.
  std::vector<btTransform> rel;
  // Mass is shared out by volume, as if all shapes had one density. rel[i] matches b.colliders[i]
  // until the list is reordered below.
  float totalVolume = 0;
  for (ColliderState* s : b.colliders) {
    if (s->shapeDirty) BuildShape(*s);
    rel.push_back(objInv * ColliderWorldPose(*s));
    if (s->shape) totalVolume += s->volume;
  }
  Vector3 com(0, 0, 0);
  btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
  if (totalVolume > 0) {
    // Volume-weighted mean of the child origins: volumes 1 and 3 at x = 0 and x = 4 give x = 3.
    for (size_t i = 0; i < b.colliders.size(); ++i)
      if (b.colliders[i]->shape) com += FromBt(rel[i].getOrigin()) * (b.colliders[i]->volume / totalVolume);
    for (size_t i = 0; i < b.colliders.size(); ++i) {
      ColliderState* s = b.colliders[i];
      if (!s->shape) continue;
      float m = rb->mass() * s->volume / totalVolume;
      btVector3 li;
      s->shape->calculateLocalInertia(m, li);
      const btMatrix3x3& R = rel[i].getBasis();
      // The shape's diagonal inertia turned into the object's axes: R * diag(li) * transpose(R).
      btMatrix3x3 local = R.scaled(li) * R.transpose();
      btVector3 d = rel[i].getOrigin() - ToBt(com);
      // Parallel axis theorem, |d|² on the diagonal minus the products of d. With m = 3 and d =
      // (0, 2, 0) it adds 12 about x and z and nothing about y.
      btMatrix3x3 shift(d.dot(d) - d.x() * d.x(), -d.x() * d.y(), -d.x() * d.z(), -d.y() * d.x(),
                        d.dot(d) - d.y() * d.y(), -d.y() * d.z(), -d.z() * d.x(), -d.z() * d.y(),
                        d.dot(d) - d.z() * d.z());
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) tensor[r][c] += local[r][c] + m * shift[r][c];
    }
    btMatrix3x3 rot;
    rot.setIdentity();
    // Bullet stores inertia as three numbers about the body's own axes, so the tensor is reduced
    // to its principal axes and rot becomes part of comLocal.
    tensor.diagonalize(rot, 1e-7f, 32);
    // Bullet reads a zero inertia as an axis that cannot turn; the floor avoids that.
    b.inertia = Vector3(std::max(tensor[0][0], 1e-6f), std::max(tensor[1][1], 1e-6f), std::max(tensor[2][2], 1e-6f));
    btQuaternion q;
    rot.getRotation(q);
    b.inertiaRotation = FromBt(q);
  } else {
    b.inertia = Vector3(1, 1, 1);
    b.inertiaRotation = Quaternion(1, 0, 0, 0);
  }
  b.computedCom = com;
  // An override moves only the frame's origin; the inertia stays as computed about com.
  const Vector3 useCom = b.comOverridden ? b.comOverride : com;
  b.comLocal = btTransform(ToBt(b.inertiaRotation), ToBt(useCom));
  b.comInverse = b.comLocal.inverse();
  const btTransform comInv = b.comInverse;

  // The compound: rebuilt whole; child order is collider order. A tree over
  // its children pays only with many: a car's few are tested in a row, and
  // each wheel moving its rim would otherwise re-sort the tree every step.
  constexpr size_t kChildTreeFrom = 16;
  auto compound = std::make_unique<btCompoundShape>(b.colliders.size() >= kChildTreeFrom, int(b.colliders.size()));
  int index = 0;
  std::vector<ColliderState*> kept;
  std::vector<ColliderState*> children;
  std::vector<std::shared_ptr<ShapeHolder>> childShapes;
  for (size_t i = 0; i < b.colliders.size(); ++i) {
    ColliderState* s = b.colliders[i];
    if (!s->shape) continue;  // an empty mesh: part of the body, but nothing to hit
    compound->addChildShape(comInv * rel[i], s->shape);
    // childIndex is both the compound's child number and the place in the reordered b.colliders.
    // Box, empty mesh, sphere become box, sphere, empty mesh with indices 0, 1, -1.
    s->childIndex = index++;
    kept.push_back(s);
    children.push_back(s);
    childShapes.push_back(s->holder);
  }
  // Colliders without a shape stay listed after the children.
  for (ColliderState* s : b.colliders)
    if (!s->shape) {
      s->childIndex = -1;
      kept.push_back(s);
    }
  b.colliders = kept;
  if (index == 0) {
    // A compound with no children has inside-out bounds, so a placeholder child goes in. No
    // collider's childIndex refers to it.
    if (!b.emptyShape) b.emptyShape = std::make_unique<btEmptyShape>();
    compound->addChildShape(btTransform::getIdentity(), b.emptyShape.get());
  }

  btRigidBody::btRigidBodyConstructionInfo info(rb->isKinematic() ? 0 : rb->mass(), nullptr, compound.get(),
                                                ToBt(b.inertia));
  info.m_startWorldTransform = objPose * b.comLocal;
  info.m_friction = b.colliders.empty() ? 0.6f : b.colliders[0]->collider->material().dynamicFriction;
  auto body = std::make_unique<btRigidBody>(info);
  body->setUserPointer(&b);
  body->setUserIndex(kKindBody);
  b.body = std::move(body);  // the old body goes before the shapes it held
  b.compound = std::move(compound);
  b.children = std::move(children);
  // Shares ownership of the shapes, because the compound holds only raw pointers to its children.
  b.childShapes = std::move(childShapes);
  ApplyBodyFlags(b);
  if (!rb->isKinematic()) {
    b.body->setLinearVelocity(ToBt(v));
    b.body->setAngularVelocity(ToBt(w));
    // Only sleep states are carried over. A body that was kinematic held DISABLE_DEACTIVATION, and
    // copying that would keep it awake for good.
    if (activation == ISLAND_SLEEPING || activation == WANTS_DEACTIVATION)
      b.body->forceActivationState(activation);
  }
  AddBodyToWorld(b);
  // Records the transform versions this build used, the marks against which a later move shows.
  for (ColliderState* s : b.colliders) s->syncedVersion = s->collider->transform()->version();
  b.syncedVersion = BodyTransform(b)->version();
}

void PhysicsWorld::TeleportBody(BodyState& b, const Vector3& p, const Quaternion& q) {
  if (!b.body || !b.bodyInWorld) return;
  btTransform t = btTransform(ToBt(q), ToBt(p)) * b.comLocal;
  b.body->setCenterOfMassTransform(t);  // also resets the kinematic velocity
  // Bullet derives a kinematic body's velocity from the gap between this transform and the world
  // transform; setting both to t keeps the jump from counting as motion.
  b.body->setInterpolationWorldTransform(t);
  if (!b.rb->isKinematic()) b.body->activate(true);
  // Refreshes the broadphase bounds now, so queries made before the next step find the body at its
  // new place.
  world_->updateSingleAabb(b.body.get());
}

}  // namespace eng::phys
