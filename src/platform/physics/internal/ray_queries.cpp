// Closest-hit rays off the broadphase trees, and the threads that cast them.
#include "platform/physics/internal/ray_queries.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <semaphore>

#include "platform/core/gameobject.h"
#include "platform/core/transform.h"
#include "platform/physics/internal/heightfield_ray.h"

namespace eng::phys {

// An explicit Collide wins over the global switch, and UseGlobal follows it. Whatever other value
// comes in counts as no triggers.
bool HitsTriggers(QueryTriggerInteraction q) {
  return q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && Physics::queriesHitTriggers);
}

// Takes a null state, so a failed ColliderOf lookup or an emptied child slot can be passed
// straight in. The mask is shifted as unsigned: with mask 5 (binary 101), layers 0 and 2 pass and
// layer 1 does not.
bool Accept(const ColliderState* s, int32_t mask, bool triggers) {
  if (!s) return false;
  if (s->isTrigger() && !triggers) return false;
  return (uint32_t(mask) >> uint32_t(s->collider->gameObject()->layer())) & 1u;
}

// Coarse filter before any shape is tested. A body passes as soon as one of its children is
// acceptable, so its other children may still be unwanted; ClosestRay::addSingleResult judges the
// child actually hit.
bool ProxyWanted(const btBroadphaseProxy* proxy, int32_t mask, bool triggers) {
  auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  if (o->getUserIndex() == kKindCollider) return Accept(static_cast<const ColliderState*>(o->getUserPointer()), mask, triggers);
  if (o->getUserIndex() != kKindBody) return false;
  const auto* b = static_cast<const BodyState*>(o->getUserPointer());
  if (!b) return true;
  for (const ColliderState* c : b->children)
    if (Accept(c, mask, triggers)) return true;
  return false;
}

// Overwrites the whole surface part with "none" values, which MeshDetails then relies on when it
// returns early. A collider that moves with a body reports the body's transform, not its own.
void FillHit(RaycastHit& h, ColliderState* s, const Vector3& point, const Vector3& normal, float distance) {
  h.point = point;
  h.normal = normal;
  h.distance = distance;
  h.collider = s->collider;
  Rigidbody* rb = s->owner ? s->owner->rb : nullptr;
  h.rigidbody = rb;
  h.transform = rb ? rb->transform() : s->collider->transform();
  h.textureCoord = Vector2(0, 0);
  h.triangleIndex = -1;
  h.barycentricCoordinate = Vector3(0, 0, 0);
}

// Needs h.point filled in. `o` is read only once the triangle has passed its range check, so it
// may be null when triangle is -1.
void MeshDetails(RaycastHit& h, const ColliderState* s, const btCollisionObject* o, int triangle) {
  // Only a TerrainCollider builds a height grid.
  const bool grid = s->shape && s->shape->getShapeType() == TERRAIN_SHAPE_PROXYTYPE;
  if (auto* tc = grid ? static_cast<const TerrainCollider*>(s->collider) : nullptr) {
    // Texture coordinates are the fraction of the terrain's extent in its own frame: local x 50 on
    // a width of 200 gives 0.25. A zero extent gives 0 rather than a division by zero.
    Vector3 local = tc->transform()->InverseTransformPoint(h.point);
    h.textureCoord = Vector2(tc->width() > 0 ? local.x / tc->width() : 0, tc->depth() > 0 ? local.z / tc->depth() : 0);
    return;
  }
  // Triangle 2 reads indices 6, 7 and 8, so the list must hold at least 9. The cast to size_t
  // comes after the test for negatives.
  if (triangle < 0 || size_t(triangle) * 3 + 2 >= s->meshTriangles.size()) return;
  h.triangleIndex = triangle;
  // The stored vertices already have the scale baked in, so undoing the object's rotation and
  // translation is enough to compare the point with them.
  const btTransform inv = o->getWorldTransform().inverse();
  Vector3 p = FromBt(inv * ToBt(h.point));
  const size_t i0 = size_t(s->meshTriangles[size_t(triangle) * 3]);
  const size_t i1 = size_t(s->meshTriangles[size_t(triangle) * 3 + 1]);
  const size_t i2 = size_t(s->meshTriangles[size_t(triangle) * 3 + 2]);
  const Vector3 a = s->meshVertices[i0], b = s->meshVertices[i1], c = s->meshVertices[i2];
  // Barycentric weights by Cramer's rule on dot products. With a = (0,0,0), b = (2,0,0), c =
  // (0,0,2) and p = (0.5,0,1): d00 = d11 = 4, d01 = 0, d20 = 1, d21 = 2, den = 16, so v = 0.25, w
  // = 0.5 and u = 0.25.
  const Vector3 v0 = b - a, v1 = c - a, v2 = p - a;
  const float d00 = glm::dot(v0, v0), d01 = glm::dot(v0, v1), d11 = glm::dot(v1, v1);
  const float d20 = glm::dot(v2, v0), d21 = glm::dot(v2, v1);
  const float den = d00 * d11 - d01 * d01;
  // A triangle with almost no area has no usable weights: the hit keeps its triangle index, with
  // zero barycentric and texture coordinates.
  if (std::abs(den) < 1e-12f) return;
  const float v = (d11 * d20 - d01 * d21) / den;
  const float w = (d00 * d21 - d01 * d20) / den;
  const float u = 1 - v - w;
  h.barycentricCoordinate = Vector3(u, v, w);
  // Coordinates are blended only when there is one per vertex; otherwise they stay zero.
  if (s->meshUv.size() == s->meshVertices.size())
    h.textureCoord = s->meshUv[i0] * u + s->meshUv[i1] * v + s->meshUv[i2] * w;
}

// Second half of a cast made without surface details: CastGroup left the raw triangle in
// triangleIndex, and this turns it into the final fields. If the collider or its state is gone,
// the hit is left as it stands.
void FillSurfaceDetails(RaycastHit& hit) {
  Collider* c = hit.collider.get();
  ColliderState* s = c ? c->physicsState() : nullptr;
  if (!s) return;
  // Only a standalone mesh carries a triangle; inside a body it is -1.
  const int triangle = hit.triangleIndex;
  // Cleared first, because MeshDetails sets the index again only for a triangle in range, and a
  // terrain hit must end with -1.
  hit.triangleIndex = -1;
  MeshDetails(hit, s, s->object.get(), s->object ? triangle : -1);
}

bool PrepareRay(const Vector3& origin, const Vector3& direction, float maxDistance, int32_t mask,
                QueryTriggerInteraction q, bool surfaceDetails, PreparedRay& out) {
  out = PreparedRay{};
  const float len = glm::length(direction);
  // The negated comparisons also turn away NaN. Summing the origin tests all three parts at once,
  // since an infinity or NaN in one of them survives the addition.
  if (!(len > 1e-12f) || !(maxDistance > 0) || !std::isfinite(origin.x + origin.y + origin.z)) return false;
  out.origin = origin;
  // The direction's length does not scale the reach: (0,-3,4) becomes (0,-0.6,0.8) and distance
  // stays in world units. An infinite maxDistance is cut to kMaxQueryDistance.
  out.dir = direction / len;
  out.distance = std::min(maxDistance, kMaxQueryDistance);
  out.mask = mask;
  out.triggers = HitsTriggers(q);
  out.surfaceDetails = surfaceDetails;
  return true;
}

namespace {

// Sort key for the candidates. A body goes by its own id, not by those of its children; an object
// of neither kind gets 0 and sorts first.
uint32_t IdOf(const btCollisionObject* o) {
  if (o->getUserIndex() == kKindBody) return static_cast<const BodyState*>(o->getUserPointer())->id;
  if (o->getUserIndex() == kKindCollider) return static_cast<const ColliderState*>(o->getUserPointer())->id;
  return 0;
}

// The closest accepted hit of one ray. Objects are offered in collider-id
// order and only a strictly closer hit replaces the best, so equal distances
// go to the lowest id whatever thread or tree order.
struct ClosestRay : btCollisionWorld::RayResultCallback {
  btVector3 from, to;
  int32_t mask = 0;
  bool triggers = false;
  // Turns hit fractions into world distance for the start-inside test.
  float length = 0;
  int child = -1;  // compound child being tested, -1 outside a body
  ColliderState* best = nullptr;
  const btCollisionObject* bestObject = nullptr;
  btVector3 bestNormal{0, 0, 0};
  float bestFraction = 1;
  int bestTriangle = -1;

  // The returned fraction is the limit for what is still worth testing. A refused hit returns it
  // unchanged, so an unwanted collider never hides one behind it.
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    const btCollisionObject* o = r.m_collisionObject;
    const bool body = o->getUserIndex() == kKindBody;
    const int triangle = !body && r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderState* s = PhysicsWorld::Get().ColliderOf(o, body ? child : -1);
    if (!Accept(s, mask, triggers)) return m_closestHitFraction;
    // From inside a convex shape: no hit.
    if (r.m_hitFraction * length <= 1e-5f) return m_closestHitFraction;
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal : o->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // A normal pointing along the ray belongs to a face seen from behind.
    if (!Physics::queriesHitBackfaces && n.dot(to - from) > 0) return m_closestHitFraction;
    if (r.m_hitFraction < bestFraction) {
      bestFraction = r.m_hitFraction;
      best = s;
      bestObject = o;
      bestNormal = n;
      bestTriangle = triangle;
      // Lowering the limit here also shortens the tests of the objects and children that follow
      // for this ray.
      m_closestHitFraction = r.m_hitFraction;
      m_collisionObject = o;
    }
    return m_closestHitFraction;
  }
};

// Exact slab test: a box needs no iterative cast.
void RayBox(const btCollisionObject* o, const btBoxShape* box, const btTransform& t, ClosestRay& cb) {
  const btVector3 he = box->getHalfExtentsWithMargin();
  // In the box's own frame the faces line up with the axes, so each axis is a plain interval test.
  // `t` is the child's pose when the box sits in a compound.
  const btTransform inv = t.inverse();
  const btVector3 a = inv * cb.from, b = inv * cb.to, d = b - a;
  // The ray is inside the box from the latest entry to the earliest exit. With half extents 1 and
  // a ray from x = -5 to x = 5, the x slab gives 0.4 and 0.6: it enters at 0.4 through the -x
  // face, 4 units along.
  btScalar enter = -BT_LARGE_FLOAT, exit = BT_LARGE_FLOAT;
  int axis = -1;
  for (int k = 0; k < 3; ++k) {
    // A ray parallel to this slab would divide by nearly zero. It misses if it starts outside the
    // slab; otherwise this axis sets no limit.
    if (std::abs(d[k]) < btScalar(1e-12)) {
      if (a[k] < -he[k] || a[k] > he[k]) return;
      continue;
    }
    btScalar t0 = (-he[k] - a[k]) / d[k], t1 = (he[k] - a[k]) / d[k];
    if (t0 > t1) std::swap(t0, t1);
    if (t0 > enter) {
      enter = t0;
      axis = k;
    }
    exit = std::min(exit, t1);
    if (enter > exit) return;
  }
  // Starting inside (enter <= 0) is no hit, as for every convex shape.
  if (axis < 0 || !(enter > 0) || enter > 1 || !(enter < cb.m_closestHitFraction)) return;
  btVector3 n(0, 0, 0);
  n[axis] = d[axis] > 0 ? -1 : 1;
  // The normal is rotated by `t` and passed as a world normal, because the object's own transform
  // would leave out a child's rotation.
  btCollisionWorld::LocalRayResult r(o, nullptr, t.getBasis() * n, enter);
  cb.addSingleResult(r, true);
}

void TestShape(const btCollisionObject* o, const btCollisionShape* shape, const btTransform& t,
               const btTransform& fromT, const btTransform& toT, ClosestRay& cb, RayScratch& sc) {
  if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
    RayBox(o, static_cast<const btBoxShape*>(shape), t, cb);
    return;
  }
  // A terrain is always standalone; its holder has the samples the shape reads.
  if (shape->getShapeType() == TERRAIN_SHAPE_PROXYTYPE && o->getUserIndex() == kKindCollider) {
    const auto* s = static_cast<const ColliderState*>(o->getUserPointer());
    const ShapeHolder* h = s ? s->objectShape.get() : nullptr;
    // The samples are used only if the holder's shape is the very one being tested and they fill
    // the square grid; otherwise Bullet's own ray test below takes over.
    if (h && h->shape.get() == shape && h->gridSize >= 2 &&
        h->heights && h->heights->size() == size_t(h->gridSize) * size_t(h->gridSize)) {
      // A terrain stands still while a group is cast: its cells are read once
      // for all the group's rays.
      const HeightGrid grid{h->heights->data(), h->gridSize, h->gridMid, shape->getLocalScaling()};
      // Rays are the outer loop in CastGroup, so cells last for the whole group when one terrain
      // is tested. With two terrains in reach they start again at each switch.
      if (sc.shareCells && sc.cellsOf != o) {
        sc.cells.Begin(grid, t);
        sc.cellsOf = o;
      }
      RayTestHeightGrid(fromT, toT, o, t, grid, cb, sc.shareCells ? &sc.cells : nullptr);
      return;
    }
  }
  btCollisionWorld::rayTestSingle(fromT, toT, const_cast<btCollisionObject*>(o), shape, t, cb);
}

void TestObject(const btCollisionObject* o, const btTransform& fromT, const btTransform& toT, ClosestRay& cb,
                RayScratch& sc) {
  const btCollisionShape* shape = o->getCollisionShape();
  const btTransform& t = o->getWorldTransform();
  if (!shape->isCompound()) {
    cb.child = -1;
    TestShape(o, shape, t, fromT, toT, cb, sc);
    return;
  }
  // Children one by one: Bullet's own walk of a compound allocates a stack.
  const auto* compound = static_cast<const btCompoundShape*>(shape);
  for (int i = 0; i < compound->getNumChildShapes(); ++i) {
    const btCollisionShape* child = compound->getChildShape(i);
    // Child poses are relative to the compound, so they are combined with the object's pose before
    // the bounds check.
    const btTransform ct = t * compound->getChildTransform(i);
    btVector3 lo, hi, normal;
    child->getAabb(ct, lo, hi);
    btScalar param = 1;
    if (!btRayAabb(cb.from, cb.to, lo, hi, param, normal)) continue;
    // Must be set before the test: addSingleResult uses it to find which collider of the body was
    // hit.
    cb.child = i;
    TestShape(o, child, ct, fromT, toT, cb, sc);
  }
  cb.child = -1;
}

// Appends to sc.candidates without clearing it, so one list can collect both trees. The explicit
// stack keeps its storage in the scratch between calls.
void Gather(const btDbvtNode* root, const btDbvtVolume& box, RayScratch& sc) {
  if (!root) return;
  sc.stack.clear();
  sc.stack.push_back(root);
  while (!sc.stack.empty()) {
    const auto* n = static_cast<const btDbvtNode*>(sc.stack.back());
    sc.stack.pop_back();
    // A parent's volume encloses its children, so a miss here drops the whole branch.
    if (!Intersect(n->volume, box)) continue;
    if (n->isinternal()) {
      sc.stack.push_back(n->childs[0]);
      sc.stack.push_back(n->childs[1]);
      continue;
    }
    const auto* proxy = static_cast<const btDbvtProxy*>(n->data);
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    sc.candidates.push_back({IdOf(o), o, proxy->m_aabbMin, proxy->m_aabbMax});
  }
}

}  // namespace

// A wheel's grid of rays reads each cell several times over.
constexpr size_t kShareCellsFrom = 8;

// hits must be at least as long as rays, and hits[i] answers rays[i]. The trees are walked once
// with a box around the whole group, then each ray is tested against the shared candidates.
// Skipped rays and misses keep a default RaycastHit.
void CastGroup(std::span<const PreparedRay> rays, std::span<RaycastHit> hits, RayScratch& sc) {
  // Starts inside out, so the first ray's end points replace both corners.
  btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
  bool any = false;
  for (size_t i = 0; i < rays.size(); ++i) {
    hits[i] = RaycastHit{};
    const PreparedRay& r = rays[i];
    if (!(r.distance > 0)) continue;
    const btVector3 a = ToBt(r.origin), b = ToBt(r.origin + r.dir * r.distance);
    lo.setMin(a);
    lo.setMin(b);
    hi.setMax(a);
    hi.setMax(b);
    any = true;
  }
  if (!any) return;
  // Cells from an earlier group must not be reused: the terrain may have moved or been rebuilt
  // since.
  sc.cellsOf = nullptr;
  sc.shareCells = rays.size() >= kShareCellsFrom;
  auto* bp = static_cast<btDbvtBroadphase*>(PhysicsWorld::Get().world()->getBroadphase());
  const btDbvtVolume box = btDbvtVolume::FromMM(lo, hi);
  sc.candidates.clear();
  Gather(bp->m_sets[0].m_root, box, sc);  // moving
  Gather(bp->m_sets[1].m_root, box, sc);  // at rest
  // Fixes the order in which ClosestRay sees objects, which its rule for equal distances depends
  // on.
  std::sort(sc.candidates.begin(), sc.candidates.end(),
            [](const RayScratch::Candidate& a, const RayScratch::Candidate& b) { return a.id < b.id; });
  // A car's rays share their mask and trigger rule: judge each candidate once.
  bool shared = true;
  const PreparedRay* lead = nullptr;
  for (const PreparedRay& r : rays) {
    if (!(r.distance > 0)) continue;
    if (!lead) lead = &r;
    shared = shared && r.mask == lead->mask && r.triggers == lead->triggers;
  }
  if (shared) {
    // lead is set here, since at least one ray has a positive distance. Erasing keeps the sorted
    // order.
    std::erase_if(sc.candidates, [&](const RayScratch::Candidate& c) {
      return !ProxyWanted(c.object->getBroadphaseHandle(), lead->mask, lead->triggers);
    });
  }

  for (size_t i = 0; i < rays.size(); ++i) {
    const PreparedRay& r = rays[i];
    if (!(r.distance > 0)) continue;
    ClosestRay cb;
    cb.from = ToBt(r.origin);
    cb.to = ToBt(r.origin + r.dir * r.distance);
    cb.mask = r.mask;
    cb.triggers = r.triggers;
    cb.length = r.distance;
    // The GJK cast is exact on hulls; the default sub-simplex cast is
    // millimetres off on large ones, enough to keep a suspension from settling.
    cb.m_flags = unsigned(btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest) |
                 (Physics::queriesHitBackfaces ? 0u : unsigned(btTriangleRaycastCallback::kF_FilterBackfaces));
    const btTransform fromT(btMatrix3x3::getIdentity(), cb.from), toT(btMatrix3x3::getIdentity(), cb.to);
    for (const RayScratch::Candidate& c : sc.candidates) {
      btScalar param = 1;
      btVector3 normal;
      // The group's box is loose, so many candidates lie off this particular ray; its own bounds
      // check comes before the costlier filter and shape tests.
      if (!btRayAabb(cb.from, cb.to, c.aabbMin, c.aabbMax, param, normal)) continue;
      if (!shared && !ProxyWanted(c.object->getBroadphaseHandle(), r.mask, r.triggers)) continue;
      TestObject(c.object, fromT, toT, cb, sc);
    }
    if (!cb.best) continue;
    RaycastHit& h = hits[i];
    // Fractions run over the ray's own length: 0.4 of a 10 unit ray is a hit at 4.
    const float d = cb.bestFraction * r.distance;
    FillHit(h, cb.best, r.origin + r.dir * d, FromBt(cb.bestNormal.normalized()), d);
    if (r.surfaceDetails)
      MeshDetails(h, cb.best, cb.bestObject, cb.bestTriangle);
    else
      h.triangleIndex = cb.bestTriangle;  // FillSurfaceDetails takes it from here
  }
}

// ---------------------------------------------------------------- workers

// Each worker sleeps on a semaphore of its own, so a run wakes exactly the
// workers it wants and the rest sleep on.
struct RayWorkers::Shared {
  std::vector<std::unique_ptr<std::binary_semaphore>> go;  // [w] wakes worker w; [0] unused
  std::binary_semaphore done{0};                           // the last helper out
  // Helpers of the current run that have not finished yet.
  std::atomic<int> busy{0};
  std::atomic<bool> quit{false};
  Task task = nullptr;
  void* ctx = nullptr;
  size_t n = 0;
  // The next item to hand out; it runs past n as each worker finds nothing left.
  std::atomic<size_t> next{0};
};

RayWorkers& RayWorkers::Get() {
  static RayWorkers w;
  return w;
}

RayWorkers::RayWorkers() : shared_(new Shared) { Start(0); }

RayWorkers::~RayWorkers() {
  Stop();
  delete shared_;
}

// Joins the old threads before the scratch and semaphores are replaced. It must not overlap a Run,
// which uses both.
void RayWorkers::SetCount(int n) {
  Stop();
  Start(n);
}

// n counts the calling thread as worker 0: 4 means three threads and four scratches. Zero or less
// takes the environment's number, and if that is missing or not a positive number, the hardware's,
// which may itself report 0 and then counts as 1.
void RayWorkers::Start(int n) {
  if (n <= 0) {
    const char* env = std::getenv("OFFROAD_WORKERS");
    n = env ? std::atoi(env) : 0;
    if (n <= 0) n = int(std::max(1u, std::thread::hardware_concurrency()));
  }
  n = std::min(n, 256);
  scratch_.assign(size_t(n), RayScratch{});
  for (RayScratch& s : scratch_) {
    s.stack.reserve(128);
    s.candidates.reserve(64);
  }
  shared_->quit = false;
  shared_->go.clear();
  // All semaphores exist before the first thread starts, since Loop indexes this vector at once.
  for (int i = 0; i < n; ++i) shared_->go.push_back(std::make_unique<std::binary_semaphore>(0));
  for (int i = 1; i < n; ++i) threads_.emplace_back([this, i] { Loop(i); });
}

void RayWorkers::Stop() {
  // Set before the wake-ups, so that a woken worker sees it and leaves instead of looking for
  // work.
  shared_->quit = true;
  for (size_t i = 1; i <= threads_.size(); ++i) shared_->go[i]->release();
  for (std::thread& t : threads_) t.join();
  threads_.clear();
}

void RayWorkers::Work(int worker) {
  Shared& s = *shared_;
  for (;;) {
    // Items are claimed one at a time, so a slow one does not hold up the rest. Relaxed order is
    // enough to give each index out once; the semaphores order the task's data.
    size_t i = s.next.fetch_add(1, std::memory_order_relaxed);
    if (i >= s.n) return;
    s.task(s.ctx, i, scratch_[size_t(worker)]);
  }
}

void RayWorkers::Loop(int worker) {
  Shared& s = *shared_;
  for (;;) {
    s.go[size_t(worker)]->acquire();
    if (s.quit) return;
    Work(worker);
    // The helper that brings the count from 1 to 0 wakes the caller, so done is released once per
    // run, however many helped.
    if (s.busy.fetch_sub(1, std::memory_order_acq_rel) == 1) s.done.release();
  }
}

// Blocks until all n items are done, so ctx need only live for the call. Task, counters and
// scratch are shared: runs must not overlap, and a task must not start another.
void RayWorkers::Run(size_t n, Task task, void* ctx, size_t rays) {
  // The caller takes part too, so n items want at most n - 1 helpers: 7 threads and 3 items wake
  // 2. The whole division makes a run with fewer than kRaysPerWorker rays stay on the calling
  // thread.
  const size_t wanted = std::min({threads_.size(), n > 0 ? n - 1 : 0, rays / kRaysPerWorker});
  if (wanted == 0) {
    for (size_t i = 0; i < n; ++i) task(ctx, i, scratch_[0]);
    return;
  }
  Shared& s = *shared_;
  s.task = task;
  s.ctx = ctx;
  s.n = n;
  s.next.store(0, std::memory_order_relaxed);
  // Set before the first release, because a quick helper may finish while others are still being
  // woken.
  s.busy.store(int(wanted), std::memory_order_relaxed);
  for (size_t i = 1; i <= wanted; ++i) s.go[i]->release();  // publishes the fields above
  Work(0);
  // Work returning means only that every item is claimed; helpers may still be inside theirs.
  s.done.acquire();
}

}  // namespace eng::phys
