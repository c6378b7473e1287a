/*
 * Keeps a Bullet dynamics world in step with the engine's components, advances it and reports
 * contacts back to them. A component reaches its state record through state_, and a Bullet object
 * reaches the same record through its user pointer, with the user index telling bodies from
 * colliders. Solid colliders under a body become children of that body's compound shape; the rest,
 * triggers included, get a static collision object of their own. Changes mostly raise dirty flags,
 * and SyncTransforms then places what moved, rebuilds dirty bodies and lastly remakes joints,
 * which need the current Bullet bodies. Step runs that sync, applies forces, simulates, writes
 * poses back and then calls the contact hooks, in that order.
 */
#include "platform/physics/physics_world.h"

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
namespace {

// Applies to solid pairs: a gap of 0.008 is reported as a contact and one of 0.012 is not. Bullet
// keeps points with a small positive distance, so some cut-off is needed; trigger pairs use 0
// instead.
constexpr float kCollisionContactOffset = 0.01f;  // a point this close counts as touching

// Gives null for a shape that carries no collider: one shared between standalone colliders, a
// body's empty shape, or a shape that Retire has let go.
ColliderState* ShapeCollider(const btCollisionShape* s) {
  return s ? static_cast<ColliderState*>(s->getUserPointer()) : nullptr;
}

// Reads the layer from the game object at the time of the call, so nothing has to be rebuilt when
// it changes. The state must not be null.
int LayerOf(const ColliderState* s) { return s->collider->gameObject()->layer(); }

// Per child shape pair inside compounds: the layer matrix.
bool ChildPairCallback(const btCollisionShape* a, const btCollisionShape* b) {
  // Bullet hands this hook the two shapes without their objects, so the colliders can be found
  // through the shapes' user pointers alone.
  ColliderState* ca = ShapeCollider(a);
  ColliderState* cb = ShapeCollider(b);
  if (!ca || !cb) return true;
  return PhysicsWorld::Get().LayersCollide(LayerOf(ca), LayerOf(cb));
}

// When two materials name different rules, the larger enumerator wins, so the order of the enum is
// the precedence and the order of the arguments does not matter. For a = 0.2 and b = 0.6 the
// results are Average 0.4, Minimum 0.2, Multiply 0.12 and Maximum 0.6.
float Combine(PhysicMaterialCombine ra, PhysicMaterialCombine rb, float a, float b) {
  switch (std::max(ra, rb)) {
    case PhysicMaterialCombine::Average: return 0.5f * (a + b);
    case PhysicMaterialCombine::Minimum: return std::min(a, b);
    case PhysicMaterialCombine::Multiply: return a * b;
    case PhysicMaterialCombine::Maximum: return std::max(a, b);
  }
  // Reached only by a value that none of the cases name.
  return a;
}

// The collider behind a wrapper: its leaf shape's, or, for a shared shape of
// a standalone collider, its object's.
ColliderState* WrapperCollider(const btCollisionObjectWrapper* w) {
  // The shape is asked first because, for a child of a compound, the object is the whole body and
  // cannot tell which of its colliders was hit.
  if (ColliderState* s = ShapeCollider(w->getCollisionShape())) return s;
  const btCollisionObject* o = w->getCollisionObject();
  return o && o->getUserIndex() == kKindCollider ? static_cast<ColliderState*>(o->getUserPointer()) : nullptr;
}

// Bullet calls this for contact points of objects that have the custom material flag. A Bullet
// body has one friction and one restitution for its whole compound, so materials that differ per
// collider have to be written into the point itself.
bool MaterialCallback(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                      const btCollisionObjectWrapper* w1, int, int) {
  ColliderState* a = WrapperCollider(w0);
  ColliderState* b = WrapperCollider(w1);
  // Without a collider on both sides the point keeps the values Bullet worked out from the two
  // objects.
  if (!a || !b) return true;
  const PhysicMaterial& ma = a->collider->material();
  const PhysicMaterial& mb = b->collider->material();
  cp.m_combinedFriction = Combine(ma.frictionCombine, mb.frictionCombine, ma.dynamicFriction, mb.dynamicFriction);
  cp.m_combinedRestitution = Combine(ma.bounceCombine, mb.bounceCombine, ma.bounciness, mb.bounciness);
  return true;
}

// Asked by the broadphase before an overlapping pair enters the pair cache. Layers are left out
// here, as one compound can hold colliders on several layers; the dispatcher and the child
// callback look at those later.
struct FilterCallback : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    return PhysicsWorld::Get().PairAllowed(static_cast<const btCollisionObject*>(p0->m_clientObject),
                                           static_cast<const btCollisionObject*>(p1->m_clientObject));
  }
};

// Decides for an overlapping pair whether the narrow phase runs: first the body and trigger rules,
// then sleep, then layers. Bullet calls it from its own dispatch, so it must not change the world.
class Dispatcher : public btCollisionDispatcher {
 public:
  using btCollisionDispatcher::btCollisionDispatcher;
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
    PhysicsWorld& w = PhysicsWorld::Get();
    if (!w.PairAllowed(a, b)) return false;
    // Nothing awake on either side: keep the last contacts as they are.
    auto awake = [](const btCollisionObject* o) {
      // A body answers for itself and a standalone collider for the body it belongs to. A collider
      // without a body never counts as awake, so it depends on the other side to keep the pair
      // tested.
      if (o->getUserIndex() == kKindBody) return o->isActive();
      auto* s = static_cast<ColliderState*>(o->getUserPointer());
      if (s->owner && s->owner->body) return s->owner->body->isActive();
      return false;
    };
    if (!awake(a) && !awake(b)) {
      auto* sa = static_cast<ColliderState*>(a->getUserPointer());
      auto* sb = static_cast<ColliderState*>(b->getUserPointer());
      // The two pointers may be read as colliders only after both user indices have said so, since
      // for a body the same pointer is a BodyState. Two triggers without bodies would never be
      // awake, so without this exception their overlap would go unnoticed.
      bool bothTriggers = a->getUserIndex() == kKindCollider && b->getUserIndex() == kKindCollider &&
                          sa->isTrigger() && sb->isTrigger();
      if (!bothTriggers) return false;
    }
    // Standalone pairs check layers here; compounds per child.
    if (a->getUserIndex() == kKindCollider && b->getUserIndex() == kKindCollider) {
      auto* sa = static_cast<ColliderState*>(a->getUserPointer());
      auto* sb = static_cast<ColliderState*>(b->getUserPointer());
      if (!w.LayersCollide(LayerOf(sa), LayerOf(sb))) return false;
    } else if (a->getUserIndex() == kKindCollider || b->getUserIndex() == kKindCollider) {
      // A standalone collider against a body: a body with one child is common
      // enough to check here too; others go through the child callback.
      const btCollisionObject* single = a->getUserIndex() == kKindCollider ? a : b;
      const btCollisionObject* body = single == a ? b : a;
      auto* bs = static_cast<BodyState*>(body->getUserPointer());
      auto* ss = static_cast<ColliderState*>(single->getUserPointer());
      if (bs->colliders.size() == 1 && !w.LayersCollide(LayerOf(ss), LayerOf(bs->colliders[0]))) return false;
    }
    return true;
  }
};

Transform* BodyTransform(const BodyState& b) { return b.rb->transform(); }

// Scale is left out because a Bullet transform has none; BuildShape puts it into the shape's
// dimensions.
btTransform PoseOf(const Transform* t) { return btTransform(ToBt(t->rotation()), ToBt(t->position())); }

}  // namespace

// ---------------------------------------------------------------------------

PhysicsWorld& PhysicsWorld::Get() {
  // Built on first use. The callbacks above call Get() themselves, so the constructor must not do
  // anything that makes Bullet run them: entering this line again while w is being built is
  // undefined behaviour.
  static PhysicsWorld w;
  return w;
}

PhysicsWorld::PhysicsWorld() {
  // These three hooks are globals of Bullet, not settings of one world, so they serve any Bullet
  // world in the process.
  gCompoundChildShapePairCallback = &ChildPairCallback;
  gCompoundCompoundChildShapePairCallback = &ChildPairCallback;
  gContactAddedCallback = &MaterialCallback;
  CreateWorld();
  // The cheap path of SyncTransforms visits just the transforms that TakeChanged hands over, so it
  // relies on tracking being switched on.
  Transform::TrackChanges(true);
}

PhysicsWorld::~PhysicsWorld() {
  // Process exit: components may outlive us in a static World; cut the links.
  for (ColliderState* s : colliders_) s->collider->state_ = nullptr;
  // allBodies_ is walked rather than bodies_, because a body that is out of the simulation still
  // has a component pointing at its state.
  for (BodyState* b : allBodies_) b->rb->state_ = nullptr;
  for (JointState* j : joints_) j->joint->state_ = nullptr;
}

// The world holds plain pointers to the other four parts, so it is destroyed first and created
// last. Objects still in the old world would be left with broadphase handles into freed memory,
// which is why Reset calls this only when no collider, body or joint is registered.
void PhysicsWorld::CreateWorld() {
  world_.reset();
  solver_.reset();
  broadphase_.reset();
  dispatcher_.reset();
  config_.reset();
  config_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<Dispatcher>(config_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
  world_->setGravity(btVector3(0, 0, 0));  // applied by PreStep, with the body's own damping
  // By default Bullet refreshes the bounds of all objects in each step. With this off it skips
  // inactive ones, so code that moves a static or sleeping object has to call updateSingleAabb
  // itself.
  world_->setForceUpdateAllAabbs(false);
  filter_ = std::make_unique<FilterCallback>();
  // The pair cache does not own the callback; filter_ keeps it alive. It also replaces Bullet's
  // own group and mask test, so PairAllowed alone decides at this stage.
  world_->getPairCache()->setOverlapFilterCallback(filter_.get());
}

// Forgets the contact pairs without sending exits, so a pair that still touches afterwards starts
// again with an enter.
void PhysicsWorld::Reset() {
  pairs_.clear();
  nextPairId_ = 1;
  for (uint32_t& m : ignoreMask) m = 0;
  batchRunner.reset();
  // Ids restart together with an empty world only. Pair keys are built from them, and colliders
  // that are still registered go on using theirs.
  if (colliders_.empty() && bodies_.empty() && joints_.empty()) {
    CreateWorld();
    nextId_ = 1;
  }
  structureDirty_ = true;
}

// ---------------------------------------------------------------------------
// Filtering

ColliderState* PhysicsWorld::ColliderOf(const btCollisionObject* o, int childIndex) const {
  if (!o) return nullptr;
  if (o->getUserIndex() == kKindCollider) return static_cast<ColliderState*>(o->getUserPointer());
  if (o->getUserIndex() == kKindBody) {
    auto* b = static_cast<BodyState*>(o->getUserPointer());
    // The children list runs parallel to the compound's children, so the index of a contact point
    // picks the collider directly. The entry can be null between DetachFromOwner and the next
    // rebuild, and a body with just the empty shape has no entries, so callers must expect null.
    if (childIndex >= 0 && size_t(childIndex) < b->children.size()) return b->children[size_t(childIndex)];
  }
  return nullptr;
}

// Two solids need a dynamic body on at least one side; a pair with a trigger needs a body of
// either kind, or a second trigger. So a kinematic body against a static collider is refused, a
// bodiless trigger against a kinematic body is accepted, and a bodiless trigger against a static
// solid is refused.
bool PhysicsWorld::PairAllowed(const btCollisionObject* a, const btCollisionObject* b) const {
  auto info = [](const btCollisionObject* o, const BodyState*& body, bool& trigger, bool& dynamic) {
    if (o->getUserIndex() == kKindBody) {
      body = static_cast<const BodyState*>(o->getUserPointer());
      trigger = false;
    } else if (o->getUserIndex() == kKindCollider) {
      auto* s = static_cast<const ColliderState*>(o->getUserPointer());
      body = s->owner;
      trigger = s->isTrigger();
    } else {
      return false;
    }
    // A trigger counts as not dynamic even when its body is, because it takes no part in the
    // collision response.
    dynamic = body && !body->rb->isKinematic() && !trigger;
    return true;
  };
  const BodyState *ba = nullptr, *bb = nullptr;
  bool ta = false, tb = false, da = false, db = false;
  // An object with neither user index was not made by this class, and its pair is refused.
  if (!info(a, ba, ta, da) || !info(b, bb, tb, db)) return false;
  if (ba && ba == bb) return false;  // a body never touches itself
  if (ta || tb) return ba || bb || (ta && tb);
  return da || db;
}

// ---------------------------------------------------------------------------
// Shapes

namespace {
// The holder can outlive this call, since a collision object or a body's childShapes may still
// share it. Clearing the pointer stops such a leftover shape from leading back to a collider that
// has moved on or been deleted.
void Retire(ColliderState& s) {
  if (s.holder && s.holder->shape) s.holder->shape->setUserPointer(nullptr);
  s.holder.reset();
  s.shape = nullptr;
}
}  // namespace

void PhysicsWorld::BuildShape(ColliderState& s) {
  s.shapeDirty = false;
  Retire(s);
  auto holder = std::make_shared<ShapeHolder>();
  ShapeHolder& hs = *holder;
  s.meshVertices.clear();
  s.meshTriangles.clear();
  s.meshUv.clear();
  s.offset = btTransform::getIdentity();
  s.volume = 0;
  Collider* c = s.collider;
  // Dimensions use the absolute scale, so a mirrored object still has positive sizes. Centres and
  // mesh vertices use the signed scale, so that they are mirrored.
  const Vector3 scale = glm::abs(c->transform()->lossyScale());
  // SyncCollider compares against this to notice a new scale. The sign is kept, so a flip counts
  // as a change too.
  s.syncedScale = c->transform()->lossyScale();
  const std::string& who = c->gameObject()->name;
  // The first entry names the kind of shape and 0 means it cannot be shared, as with meshes and
  // terrain. The others are final dimensions after scaling, so a box of size 1 scaled by 2 matches
  // an unscaled box of size 2.
  std::array<float, 5> shareKey{0, 0, 0, 0, 0};

  if (auto* box = dynamic_cast<BoxCollider*>(c)) {
    // The lower limit keeps a flat box solid: size (2, 1, 0) with scale (1, 2, 1) gives half
    // extents (1, 1, 0.0001).
    Vector3 half = glm::max(glm::abs(box->size()) * scale * 0.5f, Vector3(1e-4f));
    auto shape = std::make_unique<btBoxShape>(ToBt(half));
    // Bullet takes the margin out of the box's inner extents, so it must stay below the smallest
    // half extent. A smallest half of 0.1 gives a margin of 0.025, and from 0.16 upwards the cap
    // of 0.04 applies.
    shape->setMargin(std::min(0.04f, 0.25f * std::min({half.x, half.y, half.z})));
    s.offset.setOrigin(ToBt(box->center() * c->transform()->lossyScale()));
    s.volume = 8 * half.x * half.y * half.z;
    hs.shape = std::move(shape);
    shareKey = {1, half.x, half.y, half.z, 0};
  } else if (auto* sph = dynamic_cast<SphereCollider*>(c)) {
    // A sphere cannot be stretched, so the largest axis scale is used: radius 0.5 with scale (1,
    // 3, 2) becomes 1.5.
    float r = std::max(std::abs(sph->radius()) * std::max({scale.x, scale.y, scale.z}), 1e-4f);
    hs.shape = std::make_unique<btSphereShape>(r);
    s.offset.setOrigin(ToBt(sph->center() * c->transform()->lossyScale()));
    s.volume = 4.0f / 3.0f * Mathf::PI * r * r * r;
    shareKey = {2, r, 0, 0, 0};
  } else if (auto* cap = dynamic_cast<CapsuleCollider*>(c)) {
    int d = std::clamp(cap->direction(), 0, 2);
    float axisScale = scale[d];
    // The radius grows with the larger of the two axes across the capsule, the length with the
    // axis along it.
    float crossScale = std::max(scale[(d + 1) % 3], scale[(d + 2) % 3]);
    float r = std::max(std::abs(cap->radius()) * crossScale, 1e-4f);
    // Bullet's capsule height is the distance between the centres of the two caps. Height 2 with
    // radius 0.5 leaves 1; height 0.8 with the same radius would be negative, so it becomes 0 and
    // the capsule is a sphere.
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
    // The shape stays null here and at the later returns. The collider remains registered, and a
    // shape change reported afterwards builds it.
    if (verts.empty()) return;  // nothing to collide with yet
    if (tris.size() % 3 != 0) {
      Log::Error("MeshCollider on '" + who + "': triangle list length " + std::to_string(tris.size()) +
                 " is not a multiple of 3");
      return;
    }
    // Checked before anything is stored, because the loop that feeds Bullet uses these numbers as
    // vertex positions directly.
    for (size_t i = 0; i < tris.size(); ++i)
      if (tris[i] < 0 || size_t(tris[i]) >= verts.size()) {
        Log::Error("MeshCollider on '" + who + "': triangle index " + std::to_string(tris[i]) + " at " +
                   std::to_string(i) + " is outside the " + std::to_string(verts.size()) + " vertices");
        return;
      }
    // A single NaN or infinity would spread into the bounds, and through the volume into the mass
    // properties of the whole body.
    for (const Vector3& v : verts)
      if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
        Log::Error("MeshCollider on '" + who + "': a vertex is not a finite number");
        return;
      }
    const Vector3 sc = c->transform()->lossyScale();
    // The scale goes into the vertices themselves, so the Bullet shape needs no scaling of its
    // own.
    for (const Vector3& v : verts) s.meshVertices.push_back(v * sc);
    bool convex = mc->convex();
    // Bullet's triangle mesh shape is meant for objects that do not move dynamically. The choice
    // therefore depends on the owner and on its kinematic setting, and a change of either marks
    // the shape dirty.
    if (!convex && s.owner && !s.owner->rb->isKinematic()) {
      Log::Warning("MeshCollider on '" + who + "': a non-convex mesh cannot move with a dynamic body; its hull is used");
      convex = true;
    }
    if (convex) {
      auto hull = std::make_unique<btConvexHullShape>();
      // Passing false puts off the bounds, which are then computed once after the last point
      // instead of once per point.
      for (const Vector3& v : s.meshVertices) hull->addPoint(ToBt(v), false);
      hull->recalcLocalAabb();
      hull->optimizeConvexHull();
      hull->setMargin(0.01f);
      hs.shape = std::move(hull);
    } else {
      // A hull is made from vertices alone, so a missing triangle list ends the build only on this
      // path.
      if (tris.empty()) return;
      s.meshTriangles = std::move(tris);
      // Texture coordinates are kept just when there is one per vertex; otherwise meshUv stays
      // empty.
      if (uv.size() == verts.size()) s.meshUv = std::move(uv);
      // The flags ask for 32-bit indices and three-component vertices.
      auto tm = std::make_unique<btTriangleMesh>(true, false);
      for (size_t i = 0; i + 2 < s.meshTriangles.size(); i += 3)
        tm->addTriangle(ToBt(s.meshVertices[size_t(s.meshTriangles[i])]),
                        ToBt(s.meshVertices[size_t(s.meshTriangles[i + 1])]),
                        ToBt(s.meshVertices[size_t(s.meshTriangles[i + 2])]), false);
      hs.shape = std::make_unique<btBvhTriangleMeshShape>(tm.get(), true);
      // The triangle mesh shape refers to this data without owning it, so the holder keeps both
      // together.
      hs.mesh = std::move(tm);
    }
    btVector3 lo, hi;
    hs.shape->getAabb(btTransform::getIdentity(), lo, hi);
    btVector3 ext = hi - lo;
    // The bounding box stands in for the true volume. It serves as a weight when RebuildBody
    // shares out the mass, and the lower limit keeps a very flat mesh from weighing nothing.
    s.volume = std::max(ext.x() * ext.y() * ext.z(), 1e-9f);
  } else if (auto* tc = dynamic_cast<TerrainCollider*>(c)) {
    // The collider stays listed on its body without a shape, and RebuildBody skips it when it adds
    // the children.
    if (s.owner) {
      Log::Warning("TerrainCollider on '" + who + "' is static only; it is left out of its body");
      return;
    }
    const std::vector<float>& h = tc->EffectiveHeights();
    int res = tc->resolution();
    // One cell needs two samples a side, and the list must hold exactly res * res heights: 33
    // samples a side means 1089 values.
    if (res < 2 || h.size() != size_t(res) * size_t(res)) return;
    // Bullet's heightfield reads from the array it is given and makes no copy, so the heights are
    // copied into the holder that also owns the shape.
    hs.heights = h;
    auto [mn, mx] = std::minmax_element(hs.heights.begin(), hs.heights.end());
    float lo = *mn, hi = *mx;
    // Level ground would give bounds without thickness, so the range is widened to 0.001.
    if (hi - lo < 1e-3f) hi = lo + 1e-3f;
    auto shape = std::make_unique<btHeightfieldTerrainShape>(res, res, hs.heights.data(), 1.0f, lo, hi, 1,
                                                             PHY_FLOAT, false);
    // There is one cell fewer than there are samples: a width of 100 with 101 samples gives cells
    // 1 wide.
    shape->setLocalScaling(btVector3(tc->width() / float(res - 1), 1, tc->depth() / float(res - 1)));
    // Bullet centres a heightfield on the middle of its extents and of its height range. For width
    // and depth 100 and heights from 0 to 10, the offset (50, 5, 50) puts the first corner back at
    // the transform.
    s.offset.setOrigin(btVector3(tc->width() * 0.5f, 0.5f * (lo + hi), tc->depth() * 0.5f));
    hs.shape = std::move(shape);
  }
  // Only standalone solid colliders share: a body's children and triggers are
  // told apart by their shapes.
  if (hs.shape && shareKey[0] != 0 && !s.owner && !c->isTrigger()) {
    // The cache holds weak pointers, so a shape dies with the last collider that uses it. The
    // expired slot stays in the map and is filled again when the same key comes back.
    std::weak_ptr<ShapeHolder>& slot = sharedShapes_[shareKey];
    if (auto live = slot.lock()) {
      // This releases the holder that was just built, so hs refers to freed memory from here on
      // and must not be used again.
      holder = std::move(live);
    } else {
      slot = holder;
    }
    // A shared shape keeps a null user pointer, since no single collider could stand for it;
    // WrapperCollider then goes by the object.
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
  // Expired slots stay in the map, so its size would count too many.
  for (const auto& [key, holder] : sharedShapes_) n += holder.expired() ? 0 : 1;
  return n;
}

btTransform PhysicsWorld::ColliderWorldPose(const ColliderState& s) const {
  // The offset is applied in the collider's own rotated frame and already contains the scale.
  return PoseOf(s.collider->transform()) * s.offset;
}

void PhysicsWorld::RemoveStandalone(ColliderState& s) {
  if (s.object && s.objectInWorld) {
    // Open pairs are dropped without a message here. A caller that wants exit hooks to run has to
    // call ExitPairsOf with sending on beforehand.
    ExitPairsOf(s.id, false);
    world_->removeCollisionObject(s.object.get());
  }
  s.objectInWorld = false;
  // The object is released before the shape it points to.
  s.object.reset();
  s.objectShape.reset();
}

// Creates the collision object or brings an existing one up to date, so it can be called again
// after any change. Without a shape it removes the object instead.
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
  // Bullet caches pair data that depends on the shape, so the object leaves the world for the swap
  // and is added again below. The entries in pairs_ are left alone, so a pair that still touches
  // continues with a stay.
  if (o->getCollisionShape() != s.shape) {
    if (s.objectInWorld) {
      world_->removeCollisionObject(o);
      s.objectInWorld = false;
    }
    o->setCollisionShape(s.shape);
    // Until this assignment objectShape keeps the previous shape alive for the object that was
    // using it.
    s.objectShape = s.holder;
  }
  // Even a trigger on a moving body is a static object to Bullet; PostStep and the sync carry it
  // along. The no-response flag still lets contact points form, and trigger events are read from
  // those.
  int flags = btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  if (s.isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  o->setCollisionFlags(flags);
  o->setFriction(s.collider->material().dynamicFriction);
  o->setRestitution(s.collider->material().bounciness);
  o->setWorldTransform(ColliderWorldPose(s));
  o->setInterpolationWorldTransform(o->getWorldTransform());
  if (!s.objectInWorld) {
    world_->addCollisionObject(o, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    s.objectInWorld = true;
  } else {
    world_->updateSingleAabb(o);
  }
}

Rigidbody* PhysicsWorld::FindOwner(Collider* c) const {
  // Starts at the collider's own object and takes the nearest body upwards. A body that is out of
  // the simulation is passed over, so the collider falls to one further up or to none.
  for (Transform* t = c->transform(); t; t = t->parent()) {
    Rigidbody* rb = t->gameObject()->GetComponent<Rigidbody>();
    if (rb && rb->state_ && rb->state_->inWorld) return rb;
  }
  return nullptr;
}

// Takes the collider off its body and asks for a rebuild. It does nothing when there is no owner.
void PhysicsWorld::DetachFromOwner(ColliderState& s) {
  BodyState* b = s.owner;
  if (!b) return;
  auto& list = s.isTrigger() ? b->triggers : b->colliders;
  list.erase(std::remove(list.begin(), list.end(), &s), list.end());
  // A trigger may have been switched since it joined.
  auto& other = s.isTrigger() ? b->colliders : b->triggers;
  other.erase(std::remove(other.begin(), other.end(), &s), other.end());
  // The slot is emptied, not erased, because the compound still has its old children until the
  // rebuild and the later indices must go on matching.
  if (s.childIndex >= 0 && size_t(s.childIndex) < b->children.size()) b->children[size_t(s.childIndex)] = nullptr;
  b->dirty = true;
  structureDirty_ = true;
  s.owner = nullptr;
  s.childIndex = -1;
}

// Finds the body a collider belongs to now and puts the collider into the matching form: a child
// of the compound for a solid on a body, an object of its own otherwise. It is used both for new
// colliders and for changed ones, so it must cope with being called twice.
void PhysicsWorld::AttachToOwner(ColliderState& s) {
  s.ownerDirty = false;
  Rigidbody* rb = FindOwner(s.collider);
  BodyState* nb = rb ? rb->state_ : nullptr;
  if (nb != s.owner) {
    // The pairs belonged to the collider under its former body, so they are dropped without exits
    // and a new touch is an enter.
    ExitPairsOf(s.id, false);
    DetachFromOwner(s);
    s.owner = nb;
    s.shapeDirty = true;  // a mesh is built differently on a body
  }
  if (s.shapeDirty) BuildShape(s);
  if (nb && !s.isTrigger()) {
    RemoveStandalone(s);
    // The collider may be listed already, for instance after a mere change of shape; a second
    // entry would add its shape and its mass twice.
    if (std::find(nb->colliders.begin(), nb->colliders.end(), &s) == nb->colliders.end()) {
      nb->triggers.erase(std::remove(nb->triggers.begin(), nb->triggers.end(), &s), nb->triggers.end());
      nb->colliders.push_back(&s);
    }
    // The collider becomes part of the compound only when RebuildBody runs, and that also sets its
    // childIndex.
    nb->dirty = true;
    structureDirty_ = true;
  } else {
    // The trigger has its own object, but the body lists it so that PostStep can move it along.
    if (nb && std::find(nb->triggers.begin(), nb->triggers.end(), &s) == nb->triggers.end()) {
      nb->colliders.erase(std::remove(nb->colliders.begin(), nb->colliders.end(), &s), nb->colliders.end());
      nb->triggers.push_back(&s);
      nb->dirty = true;
    }
    PlaceStandalone(s);
  }
  // Records the pose as placed, so the next sync does not repeat this work.
  s.syncedVersion = s.collider->transform()->version();
}

// ---------------------------------------------------------------------------
// Colliders

void PhysicsWorld::AddCollider(Collider* c) {
  // The state survives a removal that sends exits, so a collider added again keeps its id, and the
  // lower id decides which side of a pair hears first.
  if (c->state_ && c->state_->inWorld) return;
  if (!c->state_) {
    c->state_ = new ColliderState();
    c->state_->collider = c;
    c->state_->id = nextId_++;
  }
  ColliderState& s = *c->state_;
  s.inWorld = true;
  s.ownerDirty = true;
  s.shapeDirty = true;
  colliders_.push_back(&s);
  AttachToOwner(s);
}

// With sendExits the collider leaves the simulation but keeps its state for a later AddCollider.
// Without it the state is freed, and pointers to it are invalid afterwards.
void PhysicsWorld::RemoveCollider(Collider* c, bool sendExits) {
  ColliderState* s = c->state_;
  if (!s) return;
  if (s->inWorld) {
    // This has to come first, since RemoveStandalone would drop the same pairs without telling the
    // components.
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

// A standalone collider is rebuilt at once. One in a compound waits for RebuildBody, which takes
// the body out of the world before it replaces the shape and works out the mass again.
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
  // Trigger pairs and solid pairs call different hooks, so open pairs are closed under their old
  // kind. If the two still overlap, the next step reports an enter of the new kind.
  ExitPairsOf(s->id, true);
  DetachFromOwner(*s);
  s->ownerDirty = true;
  s->shapeDirty = true;
  AttachToOwner(*s);
}

// This updates just the values on a standalone object. Contact points take their values from the
// collider's material in MaterialCallback, so a child of a compound needs nothing here.
void PhysicsWorld::ColliderMaterialChanged(Collider* c) {
  ColliderState* s = c->state_;
  if (s && s->object) {
    s->object->setFriction(c->material().dynamicFriction);
    s->object->setRestitution(c->material().bounciness);
  }
}

// ---------------------------------------------------------------------------
// Bodies

BodyState* PhysicsWorld::CreateBodyState(Rigidbody* rb) {
  // The record exists from here on, but the body is not simulated until AddBody puts it in
  // bodies_. DestroyBodyState frees it.
  auto* b = new BodyState();
  b->rb = rb;
  b->id = nextId_++;
  allBodies_.push_back(b);
  return b;
}

void PhysicsWorld::DestroyBodyState(Rigidbody* rb) {
  BodyState* b = rb->state_;
  if (!b) return;
  // Done while the collider list is still intact, because it goes through that list to drop the
  // open pairs.
  RemoveBodyFromWorld(*b);
  if (b->inWorld) bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), b), bodies_.end());
  b->inWorld = false;
  for (ColliderState* s : b->colliders) {
    s->owner = nullptr;
    s->childIndex = -1;
    // The next sync looks for another body further up and otherwise makes the collider standalone.
    s->ownerDirty = true;
  }
  for (ColliderState* s : b->triggers) {
    s->owner = nullptr;
    s->ownerDirty = true;
  }
  for (JointState* j : joints_) {
    if (j->a == b || j->b == b) {
      // The constraint refers to the Bullet body that dies with b, so it must leave the world
      // before the delete.
      DropJoint(*j);
      j->dirty = true;
    }
  }
  structureDirty_ = true;
  allBodies_.erase(std::remove(allBodies_.begin(), allBodies_.end(), b), allBodies_.end());
  delete b;
  rb->state_ = nullptr;
}

// Puts the body into the simulation; a second call does nothing.
void PhysicsWorld::AddBody(Rigidbody* rb) {
  BodyState* b = rb->state_;
  if (!b || b->inWorld) return;
  b->inWorld = true;
  b->dirty = true;
  bodies_.push_back(b);
  b->syncedVersion = 0;
  // Colliders below (down to other bodies) now belong to it.
  for (ColliderState* s : colliders_)
    if (s->collider->transform() == rb->transform() || s->collider->transform()->IsChildOf(rb->transform()))
      s->ownerDirty = true;
  // Colliders under a nested body are flagged as well; FindOwner stops at the nearest body, so
  // they stay where they are.
  structureDirty_ = true;
  // The forced sync builds the Bullet body before this returns, so callers can use it straight
  // away.
  SyncTransforms(true);
}

void PhysicsWorld::RemoveBody(Rigidbody* rb) {
  BodyState* b = rb->state_;
  if (!b || !b->inWorld) return;
  if (b->body) {
    b->velocity = FromBt(b->body->getLinearVelocity());
    b->angularVelocity = FromBt(b->body->getAngularVelocity());
  }
  for (JointState* j : joints_)
    if (j->a == b || j->b == b) {
      DropJoint(*j);
      j->dirty = true;
    }
  for (ColliderState* s : b->colliders) {
    // Exits are sent here because the lists are emptied before RemoveBodyFromWorld, which then
    // finds no pairs to drop. Triggers keep theirs, as they have their own objects in the world.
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

// Takes the Bullet body out of the world but keeps it, so its pose and velocities can still be
// read. Pairs of its solid colliders end without a message, so after a rebuild a lasting contact
// begins with an enter again.
void PhysicsWorld::RemoveBodyFromWorld(BodyState& b) {
  if (b.body && b.bodyInWorld) {
    for (ColliderState* s : b.colliders) ExitPairsOf(s->id, false);
    world_->removeRigidBody(b.body.get());
  }
  b.bodyInWorld = false;
}

void PhysicsWorld::AddBodyToWorld(BodyState& b) {
  if (!b.body || b.bodyInWorld) return;
  world_->addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  b.bodyInWorld = true;
}

btTransform PhysicsWorld::ObjectPose(const BodyState& b) const {
  // Bullet's pose is that of the centre of mass, turned to the principal axes; the inverse of
  // comLocal leads back to the object. With the centre 1 along x, a Bullet body at x = 11 belongs
  // to an object at x = 10.
  if (b.body && b.bodyInWorld) return b.body->getWorldTransform() * b.comLocal.inverse();
  return PoseOf(BodyTransform(b));
}

// Copies the component's settings onto the Bullet body. It reads b.inertia and b.compound, so
// RebuildBody must have set both before calling it.
void PhysicsWorld::ApplyBodyFlags(BodyState& b) {
  if (!b.body) return;
  Rigidbody* rb = b.rb;
  btRigidBody* body = b.body.get();
  int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  if (rb->isKinematic()) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  body->setCollisionFlags(flags);
  if (rb->isKinematic()) {
    // Zero mass gives Bullet an inverse mass of 0, so contacts cannot push the body.
    body->setMassProps(0, btVector3(0, 0, 0));
    // A kinematic body is kept from sleeping, so its bounds and contacts stay current when it is
    // moved.
    body->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    body->setMassProps(rb->mass(), ToBt(b.inertia));
    // Without this a body that stops being kinematic would keep the no-sleep state and could never
    // come to rest.
    if (body->getActivationState() == DISABLE_DEACTIVATION) body->forceActivationState(ACTIVE_TAG);
  }
  body->updateInertiaTensor();
  // Damping and gravity are both switched off in Bullet because PreStep applies them itself;
  // leaving either on would count it twice.
  body->setDamping(0, 0);
  body->setGravity(btVector3(0, 0, 0));
  body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  int c = rb->constraints();
  // A frozen axis gets the factor 0, which Bullet applies to its impulses and PreStep to the
  // velocity it adds.
  body->setLinearFactor(btVector3(c & kFreezePositionX ? 0 : 1, c & kFreezePositionY ? 0 : 1, c & kFreezePositionZ ? 0 : 1));
  body->setAngularFactor(btVector3(c & kFreezeRotationX ? 0 : 1, c & kFreezeRotationY ? 0 : 1, c & kFreezeRotationZ ? 0 : 1));
  if (rb->collisionDetectionMode() != CollisionDetectionMode::Discrete && b.compound) {
    btVector3 lo, hi;
    b.compound->getAabb(btTransform::getIdentity(), lo, hi);
    btVector3 e = (hi - lo) * 0.5f;
    // Half the thinnest side is the distance beyond which a step is swept, and the sphere is a
    // little smaller so that it fits inside. Half extents (1, 0.2, 0.5) give a threshold of 0.2
    // and a radius of 0.18.
    float r = std::max(0.01f, std::min({e.x(), e.y(), e.z()}));
    body->setCcdMotionThreshold(r);
    body->setCcdSweptSphereRadius(r * 0.9f);
  } else {
    // A threshold of 0 turns the sweep off.
    body->setCcdMotionThreshold(0);
  }
}

void PhysicsWorld::BodyPropsChanged(BodyState& b) {
  // A body outside the world gets its settings from RebuildBody when it enters.
  if (!b.body || !b.bodyInWorld) return;
  bool wasKinematic = b.body->isKinematicObject();
  if (wasKinematic != b.rb->isKinematic()) {
    // Re-enter the world so Bullet files the body under its new kind.
    world_->removeRigidBody(b.body.get());
    ApplyBodyFlags(b);
    // A body that becomes dynamic starts from rest instead of keeping the velocity Bullet derived
    // from its last kinematic move.
    if (!b.rb->isKinematic()) {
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

// The inertia is computed from the mass of each child, so a new mass means a full rebuild at the
// next sync.
void PhysicsWorld::BodyMassChanged(BodyState& b) {
  b.dirty = true;
  structureDirty_ = true;
}

// Replaces the Bullet body and its compound as a whole, carrying over pose, velocity and sleep.
// The higher generation tells joints that the body they were built on is gone.
void PhysicsWorld::RebuildBody(BodyState& b) {
  b.dirty = false;
  ++b.generation;
  Rigidbody* rb = b.rb;
  // Two poses are used on purpose: the new body goes where Bullet has the old one, while children
  // are measured from the Transform, because their own poses come from transforms as well.
  const btTransform objPose = (b.body && b.bodyInWorld) ? ObjectPose(b) : PoseOf(BodyTransform(b));
  const btTransform objInv = PoseOf(BodyTransform(b)).inverse();
  // Out of the world before any shape it holds is rebuilt.
  Vector3 v = b.velocity, w = b.angularVelocity;
  // Remembered so that a sleeping body is still asleep after the rebuild.
  int activation = ACTIVE_TAG;
  if (b.body) {
    v = FromBt(b.body->getLinearVelocity());
    w = FromBt(b.body->getAngularVelocity());
    activation = b.body->getActivationState();
    RemoveBodyFromWorld(b);
    // Constraints hold the old body: drop them; the sync makes them again.
    for (JointState* j : joints_)
      if (j->a == &b || j->b == &b) {
        DropJoint(*j);
        j->dirty = true;
      }
  }

  // Child poses in the object frame, and mass properties from them.
  std::vector<btTransform> rel;
  float totalVolume = 0;
  for (ColliderState* s : b.colliders) {
    if (s->shapeDirty) BuildShape(*s);
    // An entry is added even for a collider without a shape, so that rel and b.colliders share
    // their indices below.
    rel.push_back(objInv * ColliderWorldPose(*s));
    if (s->shape) totalVolume += s->volume;
  }
  Vector3 com(0, 0, 0);
  btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
  // Volume decides how the mass is divided. Children with volume 1 at x = 0 and volume 3 at x = 4
  // put the centre at 0.25 * 0 + 0.75 * 4 = 3.
  if (totalVolume > 0) {
    for (size_t i = 0; i < b.colliders.size(); ++i)
      if (b.colliders[i]->shape) com += FromBt(rel[i].getOrigin()) * (b.colliders[i]->volume / totalVolume);
    for (size_t i = 0; i < b.colliders.size(); ++i) {
      ColliderState* s = b.colliders[i];
      if (!s->shape) continue;
      float m = rb->mass() * s->volume / totalVolume;
      btVector3 li;
      s->shape->calculateLocalInertia(m, li);
      const btMatrix3x3& R = rel[i].getBasis();
      // The shape's inertia is diagonal in its own frame; R * diag * R^T turns it into the
      // object's frame so that the tensors can be added.
      btMatrix3x3 local = R.scaled(li) * R.transpose();
      btVector3 d = rel[i].getOrigin() - ToBt(com);
      // The parallel axis theorem moves the inertia from the child's centre to the common one. For
      // m = 2 and d = (3, 0, 0) it adds nothing about x and 18 about y and z.
      btMatrix3x3 shift(d.dot(d) - d.x() * d.x(), -d.x() * d.y(), -d.x() * d.z(), -d.y() * d.x(),
                        d.dot(d) - d.y() * d.y(), -d.y() * d.z(), -d.z() * d.x(), -d.z() * d.y(),
                        d.dot(d) - d.z() * d.z());
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) tensor[r][c] += local[r][c] + m * shift[r][c];
    }
    btMatrix3x3 rot;
    rot.setIdentity();
    // Bullet stores inertia as three numbers, so the tensor is turned to its principal axes. That
    // rotation goes into comLocal, and with it into the frame of the Bullet body.
    tensor.diagonalize(rot, 1e-7f, 32);
    // The lower limit keeps the inverse inertia finite for very small or thin bodies.
    b.inertia = Vector3(std::max(tensor[0][0], 1e-6f), std::max(tensor[1][1], 1e-6f), std::max(tensor[2][2], 1e-6f));
    btQuaternion q;
    rot.getRotation(q);
    b.inertiaRotation = FromBt(q);
  } else {
    // With no volume there is nothing to derive the values from, so the body gets unit inertia
    // about its origin.
    b.inertia = Vector3(1, 1, 1);
    b.inertiaRotation = Quaternion(1, 0, 0, 0);
  }
  // The computed centre is stored even while an override is in use.
  b.computedCom = com;
  const Vector3 useCom = b.comOverridden ? b.comOverride : com;
  // This leads from Bullet's body frame to the object's frame. Poses going to Bullet are
  // multiplied by it and poses coming back by its inverse; leaving it out on one side would shift
  // the object at each pass.
  b.comLocal = btTransform(ToBt(b.inertiaRotation), ToBt(useCom));
  const btTransform comInv = b.comLocal.inverse();

  // The compound: rebuilt whole; child order is collider order.
  auto compound = std::make_unique<btCompoundShape>(true, int(b.colliders.size()));
  int index = 0;
  std::vector<ColliderState*> kept;
  std::vector<ColliderState*> children;
  std::vector<std::shared_ptr<ShapeHolder>> childShapes;
  for (size_t i = 0; i < b.colliders.size(); ++i) {
    ColliderState* s = b.colliders[i];
    if (!s->shape) continue;  // an empty mesh: part of the body, but nothing to hit
    compound->addChildShape(comInv * rel[i], s->shape);
    // This number must equal the position in both the compound and b.children, because ColliderOf
    // and SyncCollider index with it.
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
  // A body without a usable collider gets an empty shape as its one child, so it can still move.
  // It has no entry in children, and so no collider is ever found for it.
  if (index == 0) {
    if (!b.emptyShape) b.emptyShape = std::make_unique<btEmptyShape>();
    compound->addChildShape(btTransform::getIdentity(), b.emptyShape.get());
  }

  // The null argument means no motion state: PostStep copies poses to the transforms itself.
  btRigidBody::btRigidBodyConstructionInfo info(rb->isKinematic() ? 0 : rb->mass(), nullptr, compound.get(),
                                                ToBt(b.inertia));
  info.m_startWorldTransform = objPose * b.comLocal;
  // This is a starting value for the whole body; MaterialCallback sets the real one for each
  // contact between known colliders.
  info.m_friction = b.colliders.empty() ? 0.6f : b.colliders[0]->collider->material().dynamicFriction;
  auto body = std::make_unique<btRigidBody>(info);
  body->setUserPointer(&b);
  body->setUserIndex(kKindBody);
  b.body = std::move(body);  // the old body goes before the shapes it held
  // The old compound points at the old shapes without owning them, so it is replaced before the
  // childShapes that keep them alive.
  b.compound = std::move(compound);
  b.children = std::move(children);
  b.childShapes = std::move(childShapes);
  ApplyBodyFlags(b);
  if (!rb->isKinematic()) {
    b.body->setLinearVelocity(ToBt(v));
    b.body->setAngularVelocity(ToBt(w));
    // Set after the velocities and just for the two sleep states; otherwise the new body starts
    // awake.
    if (activation == ISLAND_SLEEPING || activation == WANTS_DEACTIVATION)
      b.body->forceActivationState(activation);
  }
  // Comes after the flags, because Bullet sorts a body into static, kinematic or dynamic handling
  // when it is added.
  AddBodyToWorld(b);
  // The poses have just been used, so the versions are recorded to keep the next sync from placing
  // everything again.
  for (ColliderState* s : b.colliders) s->syncedVersion = s->collider->transform()->version();
  b.syncedVersion = BodyTransform(b)->version();
}

// Takes the pose of the object, not of the centre of mass, and jumps there without touching what
// lies between. A dynamic body keeps its velocity.
void PhysicsWorld::TeleportBody(BodyState& b, const Vector3& p, const Quaternion& q) {
  if (!b.body || !b.bodyInWorld) return;
  btTransform t = btTransform(ToBt(q), ToBt(p)) * b.comLocal;
  b.body->setCenterOfMassTransform(t);  // also resets the kinematic velocity
  // Bullet derives a kinematic body's velocity from the difference between this pose and the
  // current one. Setting both alike means that a teleport does not act as a fast push.
  b.body->setInterpolationWorldTransform(t);
  if (!b.rb->isKinematic()) b.body->activate(true);
  world_->updateSingleAabb(b.body.get());
}

// ---------------------------------------------------------------------------
// Joints

void PhysicsWorld::AddJoint(Joint* j) {
  // Only the record is made here. The constraint needs both bodies in the world, so building it is
  // left to the next sync.
  if (!j->state_) {
    j->state_ = new JointState();
    j->state_->joint = j;
  }
  if (j->state_->inWorld) return;
  j->state_->inWorld = true;
  j->state_->dirty = true;
  joints_.push_back(j->state_);
  structureDirty_ = true;
}

void PhysicsWorld::RemoveJoint(Joint* j) {
  JointState* s = j->state_;
  if (!s) return;
  // The constraint has to leave the world before the record that its user pointer refers to is
  // deleted.
  DropJoint(*s);
  if (s->inWorld) joints_.erase(std::remove(joints_.begin(), joints_.end(), s), joints_.end());
  delete s;
  j->state_ = nullptr;
}

void PhysicsWorld::DropJoint(JointState& j) {
  if (j.constraint) {
    world_->removeConstraint(j.constraint.get());
    j.constraint.reset();
  }
  // The body pointers are cleared along with the constraint, so a dropped joint cannot refer to a
  // body that is deleted later. SyncTransforms takes the missing constraint as a reason to build
  // the joint again.
  j.a = j.b = nullptr;
}

namespace {
// Builds three perpendicular axes: x along the joint axis, y the secondary axis without its part
// along x, and z across both. Axis (1, 0, 0) with secondary (1, 1, 0) gives y = (0, 1, 0) and z =
// (0, 0, 1). A zero axis becomes the x axis.
btMatrix3x3 JointBasis(const Vector3& axisW, const Vector3& secondaryW) {
  btVector3 x = ToBt(axisW);
  if (x.length2() < 1e-12f) x = btVector3(1, 0, 0);
  x.normalize();
  btVector3 y = ToBt(secondaryW);
  y = (y - x * x.dot(y));
  // Nothing is left when the secondary axis is parallel to the first or zero, so some
  // perpendicular direction is picked.
  if (y.length2() < 1e-8f) {
    btVector3 q;
    btPlaneSpace1(x, y, q);
  }
  y.normalize();
  btVector3 z = x.cross(y);
  // The constructor takes rows, so the axes are spread over them to end up as columns.
  return btMatrix3x3(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
}
}  // namespace

// Drops the old constraint and makes a new one from the current poses, so it can be repeated
// whenever a body was rebuilt. When it returns early the joint is left without a constraint, and a
// later sync tries again.
void PhysicsWorld::BuildJoint(JointState& js) {
  DropJoint(js);
  js.dirty = false;
  Joint* j = js.joint;
  Rigidbody* ra = j->GetComponent<Rigidbody>();
  if (!ra || !ra->state_ || !ra->state_->bodyInWorld) {
    // Because the attempt is repeated, the flag limits the message to one per joint.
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
  // The connected anchor is taken from where the bodies are at this moment, so building the joint
  // again moves it to the present position. It is in the other body's space, or in world space
  // when there is none.
  if (j->autoConfigureConnectedAnchor()) {
    j->connectedAnchor_ = b ? b->rb->transform()->InverseTransformPoint(anchorW) : anchorW;
  }
  const Vector3 connW = b ? b->rb->transform()->TransformPoint(j->connectedAnchor()) : j->connectedAnchor();
  // Bullet's frames start at the centre of mass, so the anchors go through Bullet's transforms and
  // not through those of the objects.
  const btTransform wa = a->body->getWorldTransform();
  const btTransform wb = b ? b->body->getWorldTransform() : btTransform::getIdentity();
  const Vector3 axisW = ta->TransformDirection(j->axis());

  btTypedConstraint* made = nullptr;
  // Without a connected body the joint holds to the world (Bullet's fixed body
  // sits at the origin, so world frames serve as its frames).
  btRigidBody& other = b ? *b->body : btTypedConstraint::getFixedBody();
  if (auto* h = dynamic_cast<HingeJoint*>(j)) {
    btVector3 pivotA = wa.inverse() * ToBt(anchorW);
    btVector3 axisA = wa.getBasis().transpose() * ToBt(axisW);
    btVector3 pivotB = wb.inverse() * ToBt(connW);
    btVector3 axisB = wb.getBasis().transpose() * ToBt(axisW);
    auto* c = new btHingeConstraint(*a->body, other, pivotA, pivotB, axisA, axisB);
    // Turning the sign also swaps the ends: limits of -30 to 60 degrees are passed as -60 to 30.
    if (h->useLimits()) {
      // Bullet measures the hinge angle the other way round.
      c->setLimit(-h->limits().max * Mathf::Deg2Rad, -h->limits().min * Mathf::Deg2Rad, 0.9f, 0.3f,
                  1.0f - std::clamp(h->limits().bounciness, 0.0f, 1.0f));
    }
    made = c;
  } else if (auto* cj = dynamic_cast<ConfigurableJoint*>(j)) {
    btMatrix3x3 basisW = JointBasis(axisW, ta->TransformDirection(cj->secondaryAxis));
    btTransform frameA(wa.getBasis().transpose() * basisW, wa.inverse() * ToBt(anchorW));
    btTransform frameB(wb.getBasis().transpose() * basisW, wb.inverse() * ToBt(connW));
    auto* d = new btGeneric6DofSpring2Constraint(*a->body, other, frameA, frameB, RO_XYZ);
    // Bullet reads equal limits as locked and a lower limit above the upper one as free, hence the
    // pair 1 and -1 for free motion.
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
    // The middle angle of an XYZ rotation order becomes ambiguous at 90 degrees, so the limit
    // stops just short of it: 120 is treated as 89.
    ang(cj->angularYMotion, -std::min(cj->angularYLimit, 89.0f), std::min(cj->angularYLimit, 89.0f), al[1], ah[1]);
    ang(cj->angularZMotion, -cj->angularZLimit, cj->angularZLimit, al[2], ah[2]);
    d->setAngularLowerLimit(btVector3(al[0], al[1], al[2]));
    d->setAngularUpperLimit(btVector3(ah[0], ah[1], ah[2]));
    made = d;
  }
  if (!made) return;
  // Bullet compares a single limit with the impulse of one step, so the lower of the two values is
  // used and multiplied by the step time: a force of 500 at 0.02 seconds gives 10. An infinite
  // value leaves Bullet's default, under which the joint does not break.
  float breakLimit = std::min(j->breakForce(), j->breakTorque());
  if (std::isfinite(breakLimit)) made->setBreakingImpulseThreshold(breakLimit * Time::fixedDeltaTime);
  made->setUserConstraintPtr(&js);
  world_->addConstraint(made, !j->enableCollision());
  js.constraint.reset(made);
  js.a = a;
  js.b = b;
  // SyncTransforms compares these numbers with the bodies' current ones to find joints made for a
  // body that has since been replaced.
  js.genA = a->generation;
  js.genB = b ? b->generation : 0;
  // Sleeping bodies would not react to the new constraint, so both are woken.
  a->body->activate(true);
  if (b) b->body->activate(true);
}

// ---------------------------------------------------------------------------
// Sync

void PhysicsWorld::SyncBody(BodyState& b) {
  // The version saves a teleport when nothing moved. PostStep records it after its own write, so a
  // simulated move does not come back here as one made by code.
  Transform* t = BodyTransform(b);
  const uint64_t v = t->version();
  if (b.body && b.bodyInWorld && v != b.syncedVersion) {
    TeleportBody(b, t->position(), t->rotation());
    b.syncedVersion = v;
  }
}

// Picks the cheapest update that is enough: nothing, a new transform, a rebuild of the body, or a
// full AttachToOwner. The more costly cases are tested first, because a moved collider may also
// have a new owner or scale.
void PhysicsWorld::SyncCollider(ColliderState& s) {
  Transform* t = s.collider->transform();
  const uint64_t v = t->version();
  if (v == s.syncedVersion && !s.ownerDirty && !s.shapeDirty) return;
  // Scale is built into the shape's dimensions, so a new scale needs a new shape and not just a
  // new pose.
  if (t->lossyScale() != s.syncedScale) s.shapeDirty = true;
  // Moved in the hierarchy: maybe under another body now.
  if (!s.ownerDirty) {
    Rigidbody* rb = FindOwner(s.collider);
    if ((rb ? rb->state_ : nullptr) != s.owner) s.ownerDirty = true;
  }
  // A standalone collider or a trigger can get its new shape at once, while a solid one on a body
  // takes the branch below.
  if (s.ownerDirty || (s.shapeDirty && !(s.owner && !s.isTrigger()))) {
    AttachToOwner(s);
    return;
  }
  s.syncedVersion = v;
  if (s.owner && !s.isTrigger()) {
    BodyState* b = s.owner;
    if (s.shapeDirty) {
      // RebuildBody builds the shape later in the same SyncTransforms, after it has taken the body
      // out of the world.
      b->dirty = true;
    } else if (!b->dirty && b->compound && s.childIndex >= 0 && s.childIndex < b->compound->getNumChildShapes()) {
      // The child moved against its body or along with it; either way its place in the compound is
      // worked out again from both transforms. Mass, centre and inertia stay as they were, since
      // those change in RebuildBody.
      btTransform rel = PoseOf(BodyTransform(*b)).inverse() * ColliderWorldPose(s);
      b->compound->updateChildTransform(s.childIndex, b->comLocal.inverse() * rel, true);
      if (b->bodyInWorld) world_->updateSingleAabb(b->body.get());
    }
  } else if (s.object) {
    s.object->setWorldTransform(ColliderWorldPose(s));
    if (s.objectInWorld) world_->updateSingleAabb(s.object.get());
  }
}

// Bodies and colliders at or below a moved transform, parents first, so child
// colliders are placed against where their body now is.
void PhysicsWorld::SyncSubtree(Transform* t) {
  for (auto& c : t->gameObject()->components()) {
    if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->state_) SyncBody(*rb->state_);
    if (auto* col = dynamic_cast<Collider*>(c.get()); col && col->state_ && col->state_->inWorld)
      SyncCollider(*col->state_);
  }
  // The walk covers the whole subtree, because moving a parent moves the world poses below it.
  for (Transform* child : t->children()) SyncSubtree(child);
}

// Brings the Bullet world up to date with the transforms. The full path visits all bodies and
// colliders when the structure changed, the short one just the subtrees that moved.
void PhysicsWorld::SyncTransforms(bool force) {
  if (force || structureDirty_) {
    // Cleared before the visits, so that a request raised during them, as AttachToOwner does, is
    // kept for the next call.
    structureDirty_ = false;
    Transform::TakeChanged(changed_);  // everything is visited below
    for (BodyState* b : bodies_) SyncBody(*b);
    for (size_t i = 0; i < colliders_.size(); ++i) SyncCollider(*colliders_[i]);
  } else {
    Transform::TakeChanged(changed_);
    // This return also skips the rebuilds and joints below, so raising a dirty flag on a body or
    // joint is not enough: structureDirty_ must be set as well.
    if (changed_.empty()) return;
    // A subtree can be reached twice, through its own entry and its parent's. The second visit
    // finds matching versions and does little.
    for (auto& r : changed_)
      if (Transform* t = r.get()) SyncSubtree(t);
  }
  // Bodies come before joints, because a rebuild drops the constraints on a body and changes its
  // generation.
  for (BodyState* b : bodies_)
    if (b->dirty) RebuildBody(*b);
  for (JointState* j : joints_) {
    bool stale = j->dirty || !j->constraint || (j->a && j->a->generation != j->genA) ||
                 (j->b && j->b->generation != j->genB);
    if (stale) BuildJoint(*j);
  }
}

// ---------------------------------------------------------------------------
// The step

void PhysicsWorld::PreStep(float dt) {
  // Turns the forces gathered since the last step into velocities before Bullet integrates them.
  // Gravity, drag and the spin limit are applied here as well.
  const Vector3 g = Physics::gravity;
  for (BodyState* b : bodies_) {
    if (!b->body || !b->bodyInWorld) continue;
    Rigidbody* rb = b->rb;
    btRigidBody* body = b->body.get();
    body->setSleepingThresholds(Physics::sleepLinearThreshold, Physics::sleepAngularThreshold);
    if (rb->isKinematic()) {
      if (b->pendingPose) {
        // Unlike TeleportBody this leaves the interpolation pose behind, so Bullet derives a
        // velocity from the move and the body pushes what it meets. pendingPose stays set, as
        // PostStep still has to write the pose to the transform.
        body->setWorldTransform(btTransform(ToBt(b->moveRotation), ToBt(b->movePosition)) * b->comLocal);
        world_->updateSingleAabb(body);
      }
      // Forces on a kinematic body are thrown away; otherwise they would all act at once when it
      // becomes dynamic.
      b->force = b->torque = b->deltaV = b->deltaW = b->angularImpulse = b->angularAccel = Vector3(0);
      b->hasPending = false;
      b->preStepVelocity = FromBt(body->getLinearVelocity());
      continue;
    }
    if (b->pendingPose) {
      TeleportBody(*b, b->movePosition, b->moveRotation);
      b->pendingPose = false;
    }
    // Waiting input wakes the body first, or the sleep test below would skip it.
    if (b->hasPending) body->activate(true);
    if (!body->isActive()) {
      b->preStepVelocity = Vector3(0);
      continue;
    }
    const btVector3 lf = body->getLinearFactor();
    const btVector3 af = body->getAngularFactor();
    const float invMass = body->getInvMass();
    btVector3 v = body->getLinearVelocity();
    btVector3 w = body->getAngularVelocity();
    // Force is spread over the step and divided by mass, while deltaV is added as it stands. Force
    // 10 on mass 2 for 0.02 seconds adds 0.1; gravity of 9.81 adds about 0.196 whatever the mass.
    btVector3 dv = ToBt(b->force * invMass * dt + b->deltaV);
    if (rb->useGravity()) dv += ToBt(g * dt);
    v += dv * lf;
    const btMatrix3x3& invI = body->getInvInertiaTensorWorld();
    // Torque and angular impulse pass through the inverse inertia; angular acceleration and deltaW
    // are changes of spin already and skip it.
    btVector3 dw = invI * ToBt(b->torque * dt + b->angularImpulse) + ToBt(b->angularAccel * dt + b->deltaW);
    w += dw * af;
    // Dividing, rather than subtracting, keeps even a huge drag from reversing the motion. Drag 5
    // at 0.02 seconds divides by 1.1 and leaves about 91 percent.
    v /= 1.0f + std::max(0.0f, rb->drag()) * dt;
    w /= 1.0f + std::max(0.0f, rb->angularDrag()) * dt;
    const float maxW = std::max(0.0f, rb->maxAngularVelocity());
    // The strict comparison means the length is above 0 whenever it is divided by, even with a
    // limit of 0.
    if (w.length2() > maxW * maxW) w *= maxW / w.length();
    body->setLinearVelocity(v);
    body->setAngularVelocity(w);
    // Kept because the solver changes the velocity on impact, while DispatchContacts reports how
    // fast the two were closing beforehand.
    b->preStepVelocity = FromBt(v);
    b->force = b->torque = b->deltaV = b->deltaW = b->angularImpulse = b->angularAccel = Vector3(0);
    b->hasPending = false;
  }
}

// Copies the simulated poses to the transforms and records the new versions, so the next sync does
// not take them for moves made by code.
void PhysicsWorld::PostStep() {
  for (BodyState* b : bodies_) {
    if (!b->body || !b->bodyInWorld) continue;
    Rigidbody* rb = b->rb;
    btRigidBody* body = b->body.get();
    Transform* t = BodyTransform(*b);
    if (rb->isKinematic()) {
      // A kinematic body follows its transform, so there is something to write back only when a
      // move was requested.
      if (b->pendingPose) {
        t->SetPositionAndRotation(b->movePosition, b->moveRotation);
        b->pendingPose = false;
      } else {
        continue;
      }
    } else {
      if (!body->isActive()) continue;
      btVector3 w = body->getAngularVelocity();
      const float maxW = std::max(0.0f, rb->maxAngularVelocity());
      // Contacts may have spun the body beyond the limit that PreStep applied, so it is applied
      // once more.
      if (w.length2() > maxW * maxW) body->setAngularVelocity(w * (maxW / w.length()));
      btTransform pose = body->getWorldTransform() * b->comLocal.inverse();
      t->SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
    }
    b->syncedVersion = t->version();
    // Children moved along with the body, so their place in the compound is still right and just
    // the version needs updating.
    for (ColliderState* s : b->colliders) s->syncedVersion = s->collider->transform()->version();
    for (ColliderState* s : b->triggers) {
      s->syncedVersion = s->collider->transform()->version();
      // A trigger has its own static object, which Bullet does not move with the body, so it is
      // placed by hand here.
      if (s->object) {
        s->object->setWorldTransform(ColliderWorldPose(*s));
        if (s->objectInWorld) world_->updateSingleAabb(s->object.get());
      }
    }
  }
  // Broken joints go away with their component.
  std::vector<Joint*> broken;
  // Bullet disables a constraint once its breaking threshold is passed. The joints are collected
  // first so that joints_ is not changed while it is being walked.
  for (JointState* j : joints_)
    if (j->constraint && !j->constraint->isEnabled()) broken.push_back(j->joint);
  for (Joint* j : broken) {
    DropJoint(*j->state_);
    Destroy(j);
  }
}

void PhysicsWorld::Step(float dt) {
  // With no time to simulate nothing happens at all, not even the sync or contact events.
  if (dt <= 0) return;
  SyncTransforms(false);
  PreStep(dt);
  // Zero substeps makes Bullet take one step of exactly dt, without its own time accumulator.
  world_->stepSimulation(dt, 0, dt);
  PostStep();
  // The step's own pose write-backs are in the world already.
  Transform::TakeChanged(changed_);
  // Runs after the list of changes was emptied, so transforms moved by the hooks are still noted
  // for the next sync.
  DispatchContacts();
}

// ---------------------------------------------------------------------------
// Contacts

namespace {
uint64_t PairKey(uint32_t a, uint32_t b) {
  // The smaller id goes into the upper half, so the order of the arguments does not matter: (7, 3)
  // and (3, 7) both give 3 above and 7 below.
  if (a > b) std::swap(a, b);
  return (uint64_t(a) << 32) | b;
}

// Calls f for the components on the collider's own object and then for those on its body's object,
// if that is a different one.
template <class F>
void ForReceivers(Collider* self, F&& f) {
  GameObject* own = self->gameObject();
  Rigidbody* rb = self->attachedRigidbody();
  GameObject* objs[2] = {own, rb && rb->gameObject() != own ? rb->gameObject() : nullptr};
  for (GameObject* go : objs) {
    if (!go || go->IsDestroying()) continue;
    // A hook may add, remove or destroy components, so the list is copied as references and each
    // one is checked again right before its call.
    std::vector<Ref<Component>> comps;
    comps.reserve(go->components().size());
    for (auto& c : go->components()) comps.emplace_back(c.get());
    for (auto& r : comps) {
      Component* c = r.get();
      if (c && !c->IsDestroying()) f(c);
    }
  }
}

enum class Phase { Enter, Stay, Exit };

void SendTrigger(Phase p, Collider* self, Collider* other) {
  ForReceivers(self, [&](Component* c) {
    if (p == Phase::Enter) c->OnTriggerEnter(other);
    else if (p == Phase::Stay) c->OnTriggerStay(other);
    else c->OnTriggerExit(other);
  });
}

void SendCollision(Phase p, Collider* self, const Collision& col) {
  ForReceivers(self, [&](Component* c) {
    if (p == Phase::Enter) c->OnCollisionEnter(col);
    else if (p == Phase::Stay) c->OnCollisionStay(col);
    else c->OnCollisionExit(col);
  });
}

// The other side is presented as its body's object when it has one, and as the collider's own
// object otherwise. Contacts, velocity and impulse are left for the caller to fill in.
Collision MakeCollision(Collider* other, uint64_t id) {
  Collision col;
  col.collider = other;
  col.rigidbody = other->attachedRigidbody();
  col.gameObject = col.rigidbody ? col.rigidbody->gameObject() : other->gameObject();
  col.transform = col.gameObject->transform();
  col.id = id;
  return col;
}
}  // namespace

// Ends the pairs of one collider. They are copied and erased before a hook runs, because a hook
// may itself add or remove colliders and so change pairs_.
void PhysicsWorld::ExitPairsOf(uint32_t colliderId, bool send) {
  std::vector<Pair> gone;
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    if (it->second.idA == colliderId || it->second.idB == colliderId) {
      gone.push_back(it->second);
      it = pairs_.erase(it);
    } else {
      ++it;
    }
  }
  if (!send) return;
  for (Pair& p : gone) {
    Collider* a = p.a.get();
    Collider* b = p.b.get();
    // A reference is empty once its collider is gone, and then neither side is told.
    if (!a || !b) continue;
    if (p.trigger) {
      SendTrigger(Phase::Exit, a, b);
      SendTrigger(Phase::Exit, b, a);
    } else {
      SendCollision(Phase::Exit, a, MakeCollision(b, p.id));
      SendCollision(Phase::Exit, b, MakeCollision(a, p.id));
    }
  }
}

// Compares this step's contact points with the pairs known from earlier ones and derives enter,
// stay and exit. Events are collected in full before the first hook runs, since hooks may change
// the world whose manifolds are being read.
void PhysicsWorld::DispatchContacts() {
  struct Event {
    Phase phase;
    uint64_t key;
    uint64_t id;
    bool trigger;
    Ref<Collider> a, b;
    Collision forA, forB;
  };
  // A pair that is still unmarked after the manifolds have been read no longer touches and gets
  // its exit.
  for (auto& [k, p] : pairs_) p.seen = false;
  std::vector<Event> events;
  std::map<uint64_t, size_t> eventOf;  // key -> index in events, this step

  // The dispatcher leaves the manifolds of sleeping pairs as they are, so bodies at rest go on
  // receiving stay events.
  const int n = dispatcher_->getNumManifolds();
  for (int m = 0; m < n; ++m) {
    btPersistentManifold* man = dispatcher_->getManifoldByIndexInternal(m);
    const int np = man->getNumContacts();
    if (np == 0) continue;
    const btCollisionObject* o0 = man->getBody0();
    const btCollisionObject* o1 = man->getBody1();
    for (int i = 0; i < np; ++i) {
      const btManifoldPoint& pt = man->getContactPoint(i);
      // For a body the point's index names the child that was hit; a standalone collider is found
      // from its object alone.
      ColliderState* s0 = ColliderOf(o0, o0->getUserIndex() == kKindBody ? pt.m_index0 : -1);
      ColliderState* s1 = ColliderOf(o1, o1->getUserIndex() == kKindBody ? pt.m_index1 : -1);
      if (!s0 || !s1 || s0 == s1) continue;
      // The older collider is "a": its side hears first.
      const bool swapped = s1->id < s0->id;
      if (swapped) std::swap(s0, s1);
      const bool trigger = s0->isTrigger() || s1->isTrigger();
      // A trigger must really overlap, so a gap of 0.005 counts for two solids but not for a
      // trigger.
      if (pt.getDistance() > (trigger ? 0.0f : kCollisionContactOffset)) continue;
      const uint64_t key = PairKey(s0->id, s1->id);
      auto ev = eventOf.find(key);
      // Several points, or several manifolds, can belong to one pair. The first one creates the
      // event and later ones add their contacts to it.
      if (ev == eventOf.end()) {
        auto pit = pairs_.find(key);
        Phase phase = Phase::Stay;
        if (pit == pairs_.end()) {
          Pair p;
          // The key repeats when the same two colliders meet again, but this id does not, so the
          // two meetings can be told apart.
          p.id = nextPairId_++;
          p.idA = s0->id;
          p.idB = s1->id;
          p.a = s0->collider;
          p.b = s1->collider;
          p.trigger = trigger;
          pit = pairs_.emplace(key, p).first;
          phase = Phase::Enter;
        }
        pit->second.seen = true;
        Event e{phase, key, pit->second.id, trigger, s0->collider, s1->collider, {}, {}};
        if (!trigger) {
          e.forA = MakeCollision(s1->collider, e.id);
          e.forB = MakeCollision(s0->collider, e.id);
          Vector3 v0 = s0->owner ? s0->owner->preStepVelocity : Vector3(0);
          Vector3 v1 = s1->owner ? s1->owner->preStepVelocity : Vector3(0);
          // Each side gets the other's velocity minus its own: if a falls at (0, -5, 0) onto a
          // static collider, a is given (0, 5, 0) and the other side (0, -5, 0).
          e.forA.relativeVelocity = v1 - v0;
          e.forB.relativeVelocity = v0 - v1;
        }
        eventOf.emplace(key, events.size());
        events.push_back(std::move(e));
        ev = eventOf.find(key);
      }
      Event& e = events[ev->second];
      if (e.trigger) continue;
      // Bullet's normal points from o1 towards o0; a is s0.
      const bool flip = swapped;
      // Each side's normal points towards itself, so after a swap, when a is o1, the sign has to
      // be turned.
      Vector3 n = FromBt(pt.m_normalWorldOnB);
      Vector3 point = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
      ContactPoint cpA{point, flip ? -n : n, e.a.get(), e.b.get(), pt.getDistance()};
      ContactPoint cpB{point, flip ? n : -n, e.b.get(), e.a.get(), pt.getDistance()};
      e.forA.contacts.push_back(cpA);
      e.forB.contacts.push_back(cpB);
      // Just the push along the normal is summed over the points; friction is not included.
      e.forA.impulse += cpA.normal * pt.getAppliedImpulse();
      e.forB.impulse += cpB.normal * pt.getAppliedImpulse();
    }
  }
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    if (!it->second.seen) {
      Event e{Phase::Exit, it->first, it->second.id, it->second.trigger, it->second.a, it->second.b, {}, {}};
      // If either collider is gone the event stays without details, and the loop below then passes
      // it over.
      if (!e.trigger && e.a && e.b) {
        e.forA = MakeCollision(e.b.get(), e.id);
        e.forB = MakeCollision(e.a.get(), e.id);
      }
      events.push_back(std::move(e));
      it = pairs_.erase(it);
    } else {
      ++it;
    }
  }

  // Triggers first, then collisions; enter, stay, exit within each.
  ++contactDepth_;
  for (int pass = 0; pass < 2; ++pass) {
    const bool wantTrigger = pass == 0;
    for (Phase ph : {Phase::Enter, Phase::Stay, Phase::Exit}) {
      for (Event& e : events) {
        if (e.trigger != wantTrigger || e.phase != ph) continue;
        Collider* a = e.a.get();
        Collider* b = e.b.get();
        if (!a || !b) continue;
        if (ph != Phase::Exit) {
          // A hook earlier in this pass may have ended the pair.
          auto it = pairs_.find(e.key);
          // The id catches a pair that ended and began again under the same key, for which this
          // event is out of date.
          if (it == pairs_.end() || it->second.id != e.id) continue;
        }
        if (e.trigger) {
          SendTrigger(ph, a, b);
          // The first side's hook may have destroyed either collider, so both references are read
          // again before the second side is told.
          if ((a = e.a.get()) && (b = e.b.get())) SendTrigger(ph, b, a);
        } else {
          SendCollision(ph, a, e.forA);
          if ((a = e.a.get()) && (b = e.b.get())) SendCollision(ph, b, e.forB);
        }
      }
    }
  }
  --contactDepth_;
}

}  // namespace eng::phys
