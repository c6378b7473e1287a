// Sync: transforms moved by code reach the physics world.
#include "platform/physics/internal/physics_world.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <algorithm>
#include <cmath>

#include "platform/core/gameobject.h"
#include "platform/core/reflect.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/log/log.h"

namespace eng::phys {

// ---------------------------------------------------------------------------
// Sync

void PhysicsWorld::SyncBody(BodyState& b) {
  Transform* t = BodyTransform(b);
  const uint64_t v = t->version();
  if (b.body && b.bodyInWorld && v != b.syncedVersion) {
    TeleportBody(b, t->position(), t->rotation());
    b.syncedVersion = v;
  }
}

void PhysicsWorld::SyncCollider(ColliderState& s) {
  Transform* t = s.collider->transform();
  const uint64_t v = t->version();
  if (v == s.syncedVersion && !s.ownerDirty && !s.shapeDirty) return;
  if (t->lossyScale() != s.syncedScale) s.shapeDirty = true;
  // Moved in the hierarchy: maybe under another body now. Only a change of
  // parent somewhere can do that (the layout version counts those, and
  // scale changes); plain moves skip the walk up.
  const uint64_t layout = Transform::layoutVersion();
  if (!s.ownerDirty && s.ownerLayout != layout) {
    Rigidbody* rb = FindOwner(s.collider);
    if ((rb ? rb->state_ : nullptr) != s.owner)
      s.ownerDirty = true;
    else
      s.ownerLayout = layout;
  }
  if (s.ownerDirty || (s.shapeDirty && !(s.owner && !s.isTrigger()))) {
    AttachToOwner(s);
    return;
  }
  s.syncedVersion = v;
  if (s.owner && !s.isTrigger()) {
    BodyState* b = s.owner;
    if (s.shapeDirty) {
      b->dirty = true;
    } else if (!b->dirty && b->compound && s.childIndex >= 0 && s.childIndex < b->compound->getNumChildShapes()) {
      btTransform rel = PoseOf(BodyTransform(*b)).inverse() * ColliderWorldPose(s);
      b->compound->updateChildTransform(s.childIndex, b->comInverse * rel, false);
      b->boundsDirty = true;
      boundsPending_ = true;
    }
  } else if (s.object) {
    s.object->setWorldTransform(ColliderWorldPose(s));
    UpdateStandaloneBounds(s);
  }
}

bool PhysicsWorld::PlaceFromLocalPoses(ColliderState& s, uint64_t versionBefore) {
  // Only a plain move of a solid child the sync had placed: a new parent, a
  // shape, a scale, a moved ancestor or a rebuild waiting is the sync's to
  // do. (A visit deferred by a ray query for other layers saw nothing new.)
  BodyState* b = s.owner;
  if (!b || structureDirty_ || s.ownerDirty || s.shapeDirty || s.isTrigger() || b->dirty || !b->compound ||
      s.syncedVersion != versionBefore || s.ownerLayout != Transform::layoutVersion() || s.childIndex < 0 ||
      s.childIndex >= b->compound->getNumChildShapes())
    return false;
  const Transform* body = BodyTransform(*b);
  if (body->lossyScale() != Vector3(1, 1, 1)) return false;
  // The local poses from the collider up to the body, which the sync would
  // otherwise take through the world and back.
  btTransform rel = btTransform::getIdentity();
  bool first = true;
  for (const Transform* t = s.collider->transform(); t != body; t = t->parent()) {
    if (!t || t->localScale() != Vector3(1, 1, 1)) return false;
    const btTransform local(ToBt(t->localRotation()), ToBt(t->localPosition()));
    rel = first ? local : local * rel;
    first = false;
  }
  b->compound->updateChildTransform(s.childIndex, b->comInverse * (rel * s.offset), false);
  b->boundsDirty = true;
  boundsPending_ = true;
  s.syncedVersion = s.collider->transform()->version();
  return true;
}

// Bodies and colliders at or below a moved transform, parents first, so child
// colliders are placed against where their body now is.
void PhysicsWorld::SyncSubtree(Transform* t) {
  for (auto& c : t->gameObject()->components()) {
    // Most components on a moving hierarchy are not physics ones; their
    // registered type says which they are without a cast.
    const TypeInfo* type = c->type();
    const uint8_t kind = type ? type->physicsKind : 0;
    if (type && kind != Rigidbody::kPhysicsKind && kind != Collider::kPhysicsKind) continue;
    auto* rb = type ? (kind == Rigidbody::kPhysicsKind ? static_cast<Rigidbody*>(c.get()) : nullptr)
                    : dynamic_cast<Rigidbody*>(c.get());
    if (rb && rb->state_) SyncBody(*rb->state_);
    auto* col = type ? (kind == Collider::kPhysicsKind ? static_cast<Collider*>(c.get()) : nullptr)
                     : dynamic_cast<Collider*>(c.get());
    if (col && col->state_ && col->state_->inWorld) {
      ColliderState& s = *col->state_;
      // Only a plain move of a solid child waits: nothing about its shape,
      // owner or trigger state changed (the sync checks the layout first).
      if (deferLayers_ && s.owner && !s.ownerDirty && !s.shapeDirty && !s.isTrigger() &&
          ((deferLayers_ >> uint32_t(col->gameObject()->layer())) & 1u)) {
        if (!s.deferred) {
          s.deferred = true;
          deferred_.push_back(&s);
        }
        deferredLayers_ |= 1u << uint32_t(col->gameObject()->layer());
      } else {
        SyncCollider(s);
      }
    }
  }
  for (Transform* child : t->children()) SyncSubtree(child);
}

void PhysicsWorld::SyncTransforms(bool force, uint32_t visibleLayers) {
  SyncMoved(force, visibleLayers);
  FlushBounds(false);
}

void PhysicsWorld::SyncDeferred(uint32_t stillWaiting) {
  if (!(deferredLayers_ & ~stillWaiting)) return;
  size_t keep = 0;
  uint32_t layers = 0;
  for (ColliderState* s : deferred_) {
    const uint32_t bit = 1u << uint32_t(s->collider->gameObject()->layer());
    if (s->inWorld && (stillWaiting & bit)) {
      deferred_[keep++] = s;
      layers |= bit;
      continue;
    }
    s->deferred = false;
    if (s->inWorld) SyncCollider(*s);
  }
  deferred_.resize(keep);
  deferredLayers_ = layers;
}

void PhysicsWorld::DropDeferred(ColliderState& s) {
  if (!s.deferred) return;
  s.deferred = false;
  deferred_.erase(std::remove(deferred_.begin(), deferred_.end(), &s), deferred_.end());
}

void PhysicsWorld::FlushBounds(bool forStep) {
  if (!boundsPending_) return;
  boundsPending_ = false;
  for (BodyState* b : bodies_) {
    if (!b->boundsDirty) continue;
    b->boundsDirty = false;
    if (b->compound) b->compound->recalculateLocalAabb();
    if (b->body && b->bodyInWorld && !(forStep && b->body->isActive())) world_->updateSingleAabb(b->body.get());
  }
}

void PhysicsWorld::SyncMoved(bool force, uint32_t visibleLayers) {
  const bool layoutSame = layoutSynced_ == Transform::layoutVersion();
  layoutSynced_ = Transform::layoutVersion();
  if (force || structureDirty_) {
    structureDirty_ = false;
    Transform::TakeChanged(changed_);  // everything is visited below
    for (BodyState* b : bodies_) SyncBody(*b);
    for (size_t i = 0; i < colliders_.size(); ++i) SyncCollider(*colliders_[i]);
    for (ColliderState* s : deferred_) s->deferred = false;
    deferred_.clear();
    deferredLayers_ = 0;
  } else {
    Transform::TakeChanged(changed_);
    deferLayers_ = layoutSame ? ~visibleLayers : 0u;
    const bool waitingSeen = (deferredLayers_ & ~deferLayers_) != 0;
    if (changed_.empty() && !waitingSeen) {
      deferLayers_ = 0;
      return;
    }
    for (auto& r : changed_)
      if (Transform* t = r.get()) SyncSubtree(t);
    const uint32_t stillWaiting = deferLayers_;
    deferLayers_ = 0;
    SyncDeferred(stillWaiting);
  }
  for (BodyState* b : bodies_)
    if (b->dirty) RebuildBody(*b);
  for (JointState* j : joints_) {
    bool stale = j->dirty || !j->constraint || (j->a && j->a->generation != j->genA) ||
                 (j->b && j->b->generation != j->genB);
    if (stale) BuildJoint(*j);
  }
}

}  // namespace eng::phys
