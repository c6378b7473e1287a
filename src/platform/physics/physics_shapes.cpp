// Shapes and colliders: building Bullet shapes, standalone colliders and compound children.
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
// Shapes

namespace {
// Another holder, such as objectShape, can keep the shape alive after this, so its pointer back to
// the state is cleared first.
void Retire(ColliderState& s) {
  if (s.holder && s.holder->shape) s.holder->shape->setUserPointer(nullptr);
  s.holder.reset();
  s.shape = nullptr;
}
}  // namespace

// Rebuilds the shape, offset and volume from the component, with the scale baked in. It reads
// s.owner, so the owner must be settled before the call. It does not touch the Bullet object:
// PlaceStandalone puts the result there.
void PhysicsWorld::BuildShape(ColliderState& s) {
  s.shapeDirty = false;
  // The old shape goes first, so an early return for missing or bad data leaves s.shape null,
  // which PlaceStandalone takes as a reason to remove the object.
  Retire(s);
  auto holder = std::make_shared<ShapeHolder>();
  ShapeHolder& hs = *holder;
  s.meshVertices.clear();
  s.meshTriangles.clear();
  s.meshUv.clear();
  s.offset = btTransform::getIdentity();
  s.volume = 0;
  Collider* c = s.collider;
  // Sizes use the absolute scale, while centres use the signed one so that a mirrored object also
  // mirrors its offset.
  const Vector3 scale = glm::abs(c->transform()->lossyScale());
  s.syncedScale = c->transform()->lossyScale();
  const std::string& who = c->gameObject()->name;
  // The first number tells the kind of shape and the rest its final dimensions. A zero there means
  // the shape is not shared.
  std::array<float, 5> shareKey{0, 0, 0, 0, 0};

  if (auto* box = dynamic_cast<BoxCollider*>(c)) {
    // The floor keeps a flat or zero-sized box from having no thickness. Size (2,1,4) at scale 1
    // gives halves of (1,0.5,2) and a volume of 8.
    Vector3 half = glm::max(glm::abs(box->size()) * scale * 0.5f, Vector3(1e-4f));
    auto shape = std::make_unique<btBoxShape>(ToBt(half));
    // A thin box gets a smaller margin so that the margin does not swallow it: a smallest half of
    // 0.1 gives 0.025.
    shape->setMargin(std::min(0.04f, 0.25f * std::min({half.x, half.y, half.z})));
    s.offset.setOrigin(ToBt(box->center() * c->transform()->lossyScale()));
    s.volume = 8 * half.x * half.y * half.z;
    hs.shape = std::move(shape);
    shareKey = {1, half.x, half.y, half.z, 0};
  } else if (auto* sph = dynamic_cast<SphereCollider*>(c)) {
    // A sphere cannot be stretched, so the largest axis scale wins: radius 0.5 at scale (1,3,2)
    // becomes 1.5.
    float r = std::max(std::abs(sph->radius()) * std::max({scale.x, scale.y, scale.z}), 1e-4f);
    hs.shape = std::make_unique<btSphereShape>(r);
    s.offset.setOrigin(ToBt(sph->center() * c->transform()->lossyScale()));
    s.volume = 4.0f / 3.0f * Mathf::PI * r * r * r;
    shareKey = {2, r, 0, 0, 0};
  } else if (auto* cap = dynamic_cast<CapsuleCollider*>(c)) {
    int d = std::clamp(cap->direction(), 0, 2);
    float axisScale = scale[d];
    // The radius follows the larger of the two scales across the capsule's axis.
    float crossScale = std::max(scale[(d + 1) % 3], scale[(d + 2) % 3]);
    float r = std::max(std::abs(cap->radius()) * crossScale, 1e-4f);
    // Bullet's capsule height leaves out the round caps: height 2 with radius 0.5 gives 1. A
    // height below the diameter gives 0, which is a sphere.
    float cyl = std::max(std::abs(cap->height()) * axisScale - 2 * r, 0.0f);
    if (d == 0)
      hs.shape = std::make_unique<btCapsuleShapeX>(r, cyl);
    else if (d == 1)
      hs.shape = std::make_unique<btCapsuleShape>(r, cyl);
    else
      hs.shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
    s.offset.setOrigin(ToBt(cap->center() * c->transform()->lossyScale()));
    s.volume = Mathf::PI * r * r * cyl + 4.0f / 3.0f * Mathf::PI * r * r * r;
    shareKey = {3, r, cyl, float(d), 0};
  } else if (auto* mc = dynamic_cast<MeshCollider*>(c)) {
    std::vector<Vector3> verts;
    std::vector<int> tris;
    std::vector<Vector2> uv;
    mc->MeshData(verts, tris, uv);
    if (verts.empty()) return;  // nothing to collide with yet
    if (tris.size() % 3 != 0) {
      Log::Error("MeshCollider on '" + who + "': triangle list length " + std::to_string(tris.size()) +
                 " is not a multiple of 3");
      return;
    }
    // The indices are checked up front because the triangle loop below uses them without a bounds
    // check.
    for (size_t i = 0; i < tris.size(); ++i)
      if (tris[i] < 0 || size_t(tris[i]) >= verts.size()) {
        Log::Error("MeshCollider on '" + who + "': triangle index " + std::to_string(tris[i]) + " at " +
                   std::to_string(i) + " is outside the " + std::to_string(verts.size()) + " vertices");
        return;
      }
    for (const Vector3& v : verts)
      if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
        Log::Error("MeshCollider on '" + who + "': a vertex is not a finite number");
        return;
      }
    const Vector3 sc = c->transform()->lossyScale();
    // The scale goes into the vertices themselves, so a change of scale needs a rebuild.
    for (const Vector3& v : verts) s.meshVertices.push_back(v * sc);
    bool convex = mc->convex();
    // A kinematic body keeps the triangle mesh, as does a collider with no body.
    if (!convex && s.owner && !s.owner->rb->isKinematic()) {
      Log::Warning("MeshCollider on '" + who + "': a non-convex mesh cannot move with a dynamic body; its hull is used");
      convex = true;
    }
    if (convex) {
      auto hull = std::make_unique<btConvexHullShape>();
      // Passing false puts off the bounds update, which is done once after the last point.
      for (const Vector3& v : s.meshVertices) hull->addPoint(ToBt(v), false);
      hull->recalcLocalAabb();
      hull->optimizeConvexHull();
      hull->setMargin(0.01f);
      hs.shape = std::move(hull);
    } else {
      if (tris.empty()) return;
      s.meshTriangles = std::move(tris);
      // Texture coordinates are kept only if there is one for each vertex, so that a vertex index
      // can serve for both.
      if (uv.size() == verts.size()) s.meshUv = std::move(uv);
      auto tm = std::make_unique<btTriangleMesh>(true, false);
      for (size_t i = 0; i + 2 < s.meshTriangles.size(); i += 3)
        tm->addTriangle(ToBt(s.meshVertices[size_t(s.meshTriangles[i])]),
                        ToBt(s.meshVertices[size_t(s.meshTriangles[i + 1])]),
                        ToBt(s.meshVertices[size_t(s.meshTriangles[i + 2])]), false);
      hs.shape = std::make_unique<btBvhTriangleMeshShape>(tm.get(), true);
      // The Bullet shape refers to the triangle data without copying it, so the holder keeps both
      // together.
      hs.mesh = std::move(tm);
    }
    btVector3 lo, hi;
    hs.shape->getAabb(btTransform::getIdentity(), lo, hi);
    btVector3 ext = hi - lo;
    // For a mesh the volume is that of its bounding box, an estimate. The floor keeps a flat mesh
    // above zero.
    s.volume = std::max(ext.x() * ext.y() * ext.z(), 1e-9f);
  } else if (auto* tc = dynamic_cast<TerrainCollider*>(c)) {
    if (s.owner) {
      Log::Warning("TerrainCollider on '" + who + "' is static only; it is left out of its body");
      return;
    }
    const TerrainCollider::HeightArray& h = tc->SharedEffectiveHeights();
    int res = tc->resolution();
    // At least two samples a side are needed, as the cell size below divides by res - 1.
    if (res < 2 || !h || h->size() != size_t(res) * size_t(res)) return;
    // Bullet reads the heights through a plain pointer, so the holder shares ownership of the
    // array for as long as the shape lives.
    hs.heights = h;
    auto [mn, mx] = std::minmax_element(h->begin(), h->end());
    float lo = *mn, hi = *mx;
    // Level ground would give an empty height range: all heights at 5 become a range of 5 to
    // 5.001.
    if (hi - lo < 1e-3f) hi = lo + 1e-3f;
    auto shape = std::make_unique<btHeightfieldTerrainShape>(res, res, h->data(), 1.0f, lo, hi, 1, PHY_FLOAT, false);
    shape->setLocalScaling(btVector3(tc->width() / float(res - 1), 1, tc->depth() / float(res - 1)));
    // Bullet centres a heightfield on its bounds, so this moves its corner back to the object's
    // origin. Width and depth 100 with heights 0 to 20 give an offset of (50,10,50).
    s.offset.setOrigin(btVector3(tc->width() * 0.5f, 0.5f * (lo + hi), tc->depth() * 0.5f));
    hs.gridSize = res;
    hs.gridMid = 0.5f * (lo + hi);
    hs.shape = std::move(shape);
  }
  // Only standalone solid colliders share: a body's children and triggers are
  // told apart by their shapes.
  if (hs.shape && shareKey[0] != 0 && !s.owner && !c->isTrigger()) {
    // The map holds weak references, so a shape goes away with its last collider and the slot is
    // filled anew by the next one.
    std::weak_ptr<ShapeHolder>& slot = sharedShapes_[shareKey];
    if (auto live = slot.lock()) {
      // The shape just built is dropped in favour of the equal one already in use.
      holder = std::move(live);
    } else {
      slot = holder;
    }
    // A shared shape gets no user pointer, since it cannot name a single collider.
    s.holder = std::move(holder);
    s.shape = s.holder->shape.get();
    return;
  }
  if (hs.shape) {
    hs.shape->setUserPointer(&s);
    s.holder = std::move(holder);
    s.shape = s.holder->shape.get();
  }
}

size_t PhysicsWorld::sharedShapeCount() const {
  size_t n = 0;
  // Expired entries stay in the map, so its size would count too many.
  for (const auto& [key, holder] : sharedShapes_) n += holder.expired() ? 0 : 1;
  return n;
}

btTransform PhysicsWorld::ColliderWorldPose(const ColliderState& s) const {
  // The offset is applied in the collider's own frame, before its world pose.
  return PoseOf(s.collider->transform()) * s.offset;
}

// Ends the collider's pairs without calling exit hooks. A caller that wants the hooks must call
// ExitPairsOf with true beforehand.
void PhysicsWorld::RemoveStandalone(ColliderState& s) {
  if (s.object && s.objectInWorld) {
    ExitPairsOf(s.id, false);
    world_->removeCollisionObject(s.object.get());
  }
  s.objectInWorld = false;
  // The object goes before objectShape, as it still points at that shape.
  s.object.reset();
  s.objectShape.reset();
}

// Can be called again at any time: it makes what is missing, swaps a changed shape and refreshes
// flags, material and pose.
void PhysicsWorld::PlaceStandalone(ColliderState& s) {
  if (!s.shape) {
    RemoveStandalone(s);
    return;
  }
  if (!s.object) {
    s.object = std::make_unique<btCollisionObject>();
    s.object->setUserPointer(&s);
    s.object->setUserIndex(kKindCollider);
  }
  btCollisionObject* o = s.object.get();
  // Comparing addresses works because objectShape keeps the old shape alive, so a new one cannot
  // take its place in memory.
  if (o->getCollisionShape() != s.shape) {
    if (s.objectInWorld) {
      // The object is taken out so that it enters again with the new shape. Its pairs in pairs_
      // are left alone, so a contact still there after the next step goes on as a stay rather than
      // a new enter.
      world_->removeCollisionObject(o);
      s.objectInWorld = false;
    }
    o->setCollisionShape(s.shape);
    // Replaced only after the object points at the new shape, since this may free the old one.
    s.objectShape = s.holder;
  }
  int flags = btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  if (s.isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  o->setCollisionFlags(flags);
  o->setFriction(s.collider->material().dynamicFriction);
  o->setRestitution(s.collider->material().bounciness);
  o->setWorldTransform(ColliderWorldPose(s));
  o->setInterpolationWorldTransform(o->getWorldTransform());
  // A standalone object never moves by itself: asleep, the step leaves its
  // bounds alone and a static one settles in the broadphase's static tree.
  // Whoever moves it updates its bounds (SyncCollider, PostStep for the
  // triggers riding a body); which pairs meet is judged by the dispatcher
  // from the bodies, not from this state.
  o->forceActivationState(ISLAND_SLEEPING);
  if (!s.objectInWorld) {
    world_->addCollisionObject(o, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    s.objectInWorld = true;
  }
  // Done after the object is in the world, as it needs the broadphase handle.
  UpdateStandaloneBounds(s);
}

void PhysicsWorld::UpdateStandaloneBounds(ColliderState& s) {
  btCollisionObject* o = s.object.get();
  if (!o || !s.objectInWorld || !o->getBroadphaseHandle()) return;
  // The broadphase keeps a moving proxy's bounds a little wider than its
  // shape, which a sleeping one does not get. Without the same room a car's
  // chassis bobbing over the ground's top leaves and re-finds the pair step
  // after step, and Bullet builds the pair's algorithm anew each time.
  constexpr btScalar kRoom = btScalar(0.05);
  btVector3 lo, hi;
  o->getCollisionShape()->getAabb(o->getWorldTransform(), lo, hi);
  // With Bullet's default threshold of 0.02 this adds 0.07 on each side.
  const btVector3 room(gContactBreakingThreshold + kRoom, gContactBreakingThreshold + kRoom,
                       gContactBreakingThreshold + kRoom);
  world_->getBroadphase()->setAabb(o->getBroadphaseHandle(), lo - room, hi + room, world_->getDispatcher());
}

// Walks from the collider's own object up to the root, and the nearest body wins. A Rigidbody not
// in the world is passed over, so one further up can own the collider.
Rigidbody* PhysicsWorld::FindOwner(Collider* c) const {
  for (Transform* t = c->transform(); t; t = t->parent()) {
    Rigidbody* rb = t->gameObject()->GetComponent<Rigidbody>();
    if (rb && rb->state_ && rb->state_->inWorld) return rb;
  }
  return nullptr;
}

void PhysicsWorld::DetachFromOwner(ColliderState& s) {
  BodyState* b = s.owner;
  if (!b) return;
  auto& list = s.isTrigger() ? b->triggers : b->colliders;
  list.erase(std::remove(list.begin(), list.end(), &s), list.end());
  // A trigger may have been switched since it joined.
  auto& other = s.isTrigger() ? b->colliders : b->triggers;
  other.erase(std::remove(other.begin(), other.end(), &s), other.end());
  // The slot is emptied rather than erased, so the child indices of the other colliders stay
  // right.
  if (s.childIndex >= 0 && size_t(s.childIndex) < b->children.size()) b->children[size_t(s.childIndex)] = nullptr;
  b->dirty = true;
  structureDirty_ = true;
  s.owner = nullptr;
  s.childIndex = -1;
}

// Finds the owning body and puts the collider where it belongs: a solid one on a body becomes part
// of that body, while a trigger or a collider without a body gets its own Bullet object.
void PhysicsWorld::AttachToOwner(ColliderState& s) {
  s.ownerDirty = false;
  s.ownerLayout = Transform::layoutVersion();
  Rigidbody* rb = FindOwner(s.collider);
  BodyState* nb = rb ? rb->state_ : nullptr;
  if (nb != s.owner) {
    // The pairs end here without exit hooks.
    ExitPairsOf(s.id, false);
    DetachFromOwner(s);
    s.owner = nb;
    s.shapeDirty = true;  // a mesh is built differently on a body
  }
  // Comes after the owner is set, because BuildShape picks hull or triangles, and sharing, by it.
  if (s.shapeDirty) BuildShape(s);
  if (nb && !s.isTrigger()) {
    // A solid collider is left with no object of its own, or it would collide both alone and as
    // part of the body.
    RemoveStandalone(s);
    if (std::find(nb->colliders.begin(), nb->colliders.end(), &s) == nb->colliders.end()) {
      nb->triggers.erase(std::remove(nb->triggers.begin(), nb->triggers.end(), &s), nb->triggers.end());
      nb->colliders.push_back(&s);
    }
    nb->dirty = true;
    structureDirty_ = true;
  } else {
    // A trigger on a body is listed there so it can be moved along, but it still has its own
    // object.
    if (nb && std::find(nb->triggers.begin(), nb->triggers.end(), &s) == nb->triggers.end()) {
      nb->colliders.erase(std::remove(nb->colliders.begin(), nb->colliders.end(), &s), nb->colliders.end());
      nb->triggers.push_back(&s);
      nb->dirty = true;
    }
    PlaceStandalone(s);
  }
  s.syncedVersion = s.collider->transform()->version();
}

// ---------------------------------------------------------------------------
// Colliders

void PhysicsWorld::AddCollider(Collider* c) {
  if (c->state_ && c->state_->inWorld) return;
  if (!c->state_) {
    c->state_ = new ColliderState();
    c->state_->collider = c;
    // The id lasts as long as the state, through a removal that sends exits and a later add.
    // DispatchContacts orders the two sides of a pair by it.
    c->state_->id = nextId_++;
  }
  ColliderState& s = *c->state_;
  s.inWorld = true;
  s.ownerDirty = true;
  s.shapeDirty = true;
  colliders_.push_back(&s);
  AttachToOwner(s);
}

// With sendExits true the state survives, out of the world, for a later AddCollider. With false no
// hooks run and the state is deleted.
void PhysicsWorld::RemoveCollider(Collider* c, bool sendExits) {
  ColliderState* s = c->state_;
  if (!s) return;
  DropDeferred(*s);
  if (s->inWorld) {
    ExitPairsOf(s->id, sendExits);
    DetachFromOwner(*s);
    RemoveStandalone(*s);
    colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), s), colliders_.end());
    s->inWorld = false;
  }
  if (!sendExits) {  // the component is going away
    Retire(*s);
    delete s;
    c->state_ = nullptr;
  }
}

// A solid collider on a body is only marked, so several changes cost one rebuild of the body. A
// trigger or standalone collider is rebuilt at once.
void PhysicsWorld::ColliderShapeChanged(Collider* c) {
  ColliderState* s = c->state_;
  if (!s || !s->inWorld) return;
  s->shapeDirty = true;
  if (s->owner && !s->isTrigger()) {
    s->owner->dirty = true;
    structureDirty_ = true;
  } else {
    BuildShape(*s);
    PlaceStandalone(*s);
  }
}

void PhysicsWorld::ColliderTriggerChanged(Collider* c) {
  ColliderState* s = c->state_;
  if (!s || !s->inWorld) return;
  // The pair remembers which kind it was, so the exit goes to the hooks that got the enter, even
  // though the collider has already switched.
  ExitPairsOf(s->id, true);
  // Clearing the owner makes AttachToOwner treat the body as new and join the list for the new
  // kind.
  DetachFromOwner(*s);
  s->ownerDirty = true;
  s->shapeDirty = true;
  AttachToOwner(*s);
}

void PhysicsWorld::ColliderMaterialChanged(Collider* c) {
  ColliderState* s = c->state_;
  // A solid collider on a body has no object of its own, so nothing is set here for it.
  if (s && s->object) {
    s->object->setFriction(c->material().dynamicFriction);
    s->object->setRestitution(c->material().bounciness);
  }
}

}  // namespace eng::phys
