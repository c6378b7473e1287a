// Ray and sphere queries, the batch runner and the collision matrix.
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/gameobject.h"
#include "platform/core/layers.h"
#include "platform/core/transform.h"
#include "platform/physics/internal/physics_world.h"
#include "platform/physics/internal/ray_queries.h"

namespace eng::phys {
namespace {

// Gathers hits for the RaycastAll path. It never lowers m_closestHitFraction, so Bullet keeps
// testing the full ray length instead of clipping it at the nearest hit; sorting and removing
// repeats is left to PhysicsWorld::Raycast.
struct RayCallback : btCollisionWorld::RayResultCallback {
  btVector3 from, to;
  int32_t mask;
  bool triggers;
  float length;
  // Every hit along the ray; the closest-hit casts go through the batches.
  struct Item {
    ColliderState* s;
    const btCollisionObject* o;
    btVector3 normal;
    float fraction;
    int triangle;
  };
  std::vector<Item> items;

  bool needsCollision(btBroadphaseProxy* proxy) const override { return ProxyWanted(proxy, mask, triggers); }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    const btCollisionObject* o = r.m_collisionObject;
    // Bullet reports both a compound's child index and a mesh's triangle index through
    // m_triangleIndex. The kind of object decides the reading: for kKindBody it picks the child
    // collider, and the triangle is reset to -1 further down.
    int child = -1, triangle = -1;
    if (r.m_localShapeInfo) {
      child = r.m_localShapeInfo->m_triangleIndex;
      triangle = r.m_localShapeInfo->m_triangleIndex;
    }
    ColliderState* s = PhysicsWorld::Get().ColliderOf(o, o->getUserIndex() == kKindBody ? child : -1);
    if (!Accept(s, mask, triggers)) return m_closestHitFraction;
    // From inside a convex shape: no hit.
    if (r.m_hitFraction * length <= 1e-5f) return m_closestHitFraction;
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal : o->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // A normal pointing the same way as the ray belongs to a back face. For a ray along +x, a
    // normal of (1, 0, 0) gives a positive dot product and is dropped, while (-1, 0, 0) is kept.
    if (!Physics::queriesHitBackfaces && n.dot(to - from) > 0) return m_closestHitFraction;
    if (o->getUserIndex() == kKindBody) triangle = -1;
    items.push_back({s, o, n, r.m_hitFraction, triangle});
    return m_closestHitFraction;
  }
};

// Keeps the nearest accepted hit of a sphere sweep. Lowering m_closestHitFraction on acceptance
// lets Bullet skip anything farther. Rejected hits return it unchanged, so a filtered collider
// does not hide the one behind it.
struct SweepCallback : btCollisionWorld::ConvexResultCallback {
  int32_t mask;
  bool triggers;
  float length;
  ColliderState* best = nullptr;
  btVector3 point, normal;
  float fraction = 1;
  bool needsCollision(btBroadphaseProxy* proxy) const override { return ProxyWanted(proxy, mask, triggers); }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    const btCollisionObject* o = r.m_hitCollisionObject;
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderState* s = PhysicsWorld::Get().ColliderOf(o, o->getUserIndex() == kKindBody ? child : -1);
    if (!Accept(s, mask, triggers)) return m_closestHitFraction;
    // The fraction is scaled to a distance so the threshold means the same for short and long
    // sweeps.
    if (r.m_hitFraction * length <= 1e-5f) return m_closestHitFraction;  // overlapping at the start
    if (r.m_hitFraction < fraction) {
      fraction = r.m_hitFraction;
      best = s;
      point = r.m_hitPointLocal;
      normal = normalInWorldSpace ? r.m_hitNormalLocal : o->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      m_closestHitFraction = r.m_hitFraction;
    }
    return m_closestHitFraction;
  }
};

// Works in two modes. With `out` set it collects each overlapping collider once; with `out` null
// it just records in `any` that something overlaps.
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
  int32_t mask;
  bool triggers;
  const btCollisionObject* self;
  std::vector<Collider*>* out;
  bool any = false;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    // With no list to fill, one accepted contact settles the answer, so later candidates are
    // turned away before their contacts are computed.
    if (!out && any) return false;
    return ProxyWanted(proxy, mask, triggers);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    // Bullet can also report points where the shapes are merely close. A positive distance is a
    // gap; zero or less means touching or penetrating.
    if (cp.getDistance() > 0) return 0;
    // The probe can arrive as either of the two wrappers, so the other side is found by comparing
    // with `self`.
    const btCollisionObjectWrapper* other = w0->getCollisionObject() == self ? w1 : w0;
    // The shape's own pointer is tried first because it can tell apart the children of one object.
    // When it is null, a kKindCollider object supplies its state itself.
    auto* s = static_cast<ColliderState*>(other->getCollisionShape()->getUserPointer());
    if (!s && other->getCollisionObject()->getUserIndex() == kKindCollider)  // a shared shape
      s = static_cast<ColliderState*>(other->getCollisionObject()->getUserPointer());
    if (!Accept(s, mask, triggers)) return 0;
    any = true;
    // One collider can yield several contact points, hence the search before adding.
    if (out && std::find(out->begin(), out->end(), s->collider) == out->end()) out->push_back(s->collider);
    return 0;
  }
};

class SequentialRunner final : public IRaycastBatchRunner {
 public:
  void Run(std::span<const RaycastCommand> commands, std::span<RaycastHit> results, int) override {
    // `results` must be at least as long as `commands`; RaycastBatch and RaycastGroups cut both to
    // the same length before calling a runner.
    for (size_t i = 0; i < commands.size(); ++i) {
      const RaycastCommand& c = commands[i];
      // Raycast writes its output on a hit alone, so the reset keeps a miss from showing the
      // slot's earlier content.
      results[i] = RaycastHit{};
      PhysicsWorld::Get().Raycast(c.from, c.direction, c.distance, c.layerMask, c.queryTriggerInteraction,
                                  &results[i], nullptr);
    }
  }
};

}  // namespace

// A null `all` selects the closest-hit path, and `closest` may then be null too if just the yes or
// no matters. With `all` set, `closest` is ignored and hits are appended, nearest first. Pass an
// empty list, since the return value is whether the list holds anything at the end.
bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& dirIn, float maxDistance, int32_t mask,
                           QueryTriggerInteraction q, RaycastHit* closest, std::vector<RaycastHit>* all) {
  if (!all) {
    // The closest hit takes the same path as the batches, so a ray gives
    // the same answer cast alone or in a batch on any thread.
    PreparedRay ray;
    if (!PrepareRay(origin, dirIn, maxDistance, mask, q, true, ray)) return false;
    RaycastHit hit;
    // The ray is cast as a group of one, using the calling thread's side of the worker scratch
    // memory.
    CastGroup(std::span<const PreparedRay>(&ray, 1), std::span<RaycastHit>(&hit, 1), RayWorkers::Get().callerScratch());
    if (!hit) return false;
    if (closest) *closest = hit;
    return true;
  }
  const float len = glm::length(dirIn);
  // The comparisons are negated so that NaN fails them as well. Summing the origin's components
  // checks all three at once, because one NaN or infinite component makes the sum non-finite.
  if (!(len > 1e-12f) || !(maxDistance > 0) || !std::isfinite(origin.x + origin.y + origin.z)) return false;
  const Vector3 dir = dirIn / len;
  const float dist = std::min(maxDistance, kMaxQueryDistance);
  RayCallback cb;
  cb.from = ToBt(origin);
  cb.to = ToBt(origin + dir * dist);
  cb.mask = mask;
  cb.triggers = HitsTriggers(q);
  // Must be the clamped distance that `to` was built from, as Bullet's fractions refer to that
  // segment: with 40 units, a fraction of 0.25 is a hit at 10.
  cb.length = dist;
  // The GJK cast is exact on boxes and hulls; the default sub-simplex cast is
  // millimetres off on large boxes, enough to keep a suspension from settling.
  cb.m_flags = unsigned(btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest) |
               (Physics::queriesHitBackfaces ? 0u : unsigned(btTriangleRaycastCallback::kF_FilterBackfaces));
  world_->rayTest(cb.from, cb.to, cb);
  // Bullet reports hits in no useful order. Sorting before the repeat check makes the entry kept
  // for a collider its nearest: hits A 0.5, B 0.3, A 0.2 become A 0.2, B 0.3.
  std::sort(cb.items.begin(), cb.items.end(), [](const auto& a, const auto& b) { return a.fraction < b.fraction; });
  std::vector<ColliderState*> seen;
  for (auto& it : cb.items) {
    if (std::find(seen.begin(), seen.end(), it.s) != seen.end()) continue;
    seen.push_back(it.s);
    RaycastHit h;
    FillHit(h, it.s, origin + dir * (it.fraction * dist), FromBt(it.normal.normalized()), it.fraction * dist);
    MeshDetails(h, it.s, it.o, it.triangle);
    all->push_back(h);
  }
  return !all->empty();
}

// Leaves `hit` untouched when it returns false, whether from bad input or a miss, so callers reset
// it beforehand.
bool PhysicsWorld::SphereCast(const Vector3& origin, float radius, const Vector3& dirIn, float maxDistance,
                              int32_t mask, QueryTriggerInteraction q, RaycastHit& hit) {
  const float len = glm::length(dirIn);
  if (!(len > 1e-12f) || !(radius > 0) || !(maxDistance > 0)) return false;
  const Vector3 dir = dirIn / len;
  const float dist = std::min(maxDistance, kMaxQueryDistance);
  btSphereShape sphere(radius);
  SweepCallback cb;
  cb.mask = mask;
  cb.triggers = HitsTriggers(q);
  cb.length = dist;
  btTransform from(btQuaternion::getIdentity(), ToBt(origin));
  btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * dist));
  world_->convexSweepTest(&sphere, from, to, cb, 0);
  if (!cb.best) return false;
  // The distance is how far the sphere's centre travels, not how far away the contact point is. A
  // sphere of radius 0.5 moving head-on at a wall 10 units ahead reports about 9.5.
  FillHit(hit, cb.best, FromBt(cb.point), FromBt(cb.normal.normalized()), cb.fraction * dist);
  return true;
}

// Appends to `out` without clearing it. A radius that is zero, negative or NaN returns before
// `any` is written, so the caller must initialise that flag.
void PhysicsWorld::OverlapSphere(const Vector3& c, float r, int32_t mask, QueryTriggerInteraction q,
                                 std::vector<Collider*>* out, bool* any) {
  if (!(r > 0)) return;
  btSphereShape sphere(r);
  // A temporary object that is never added to the world; contactTest accepts such an object. The
  // sphere is declared first so that it outlives the probe pointing at it.
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(c)));
  OverlapCallback cb;
  cb.mask = mask;
  cb.triggers = HitsTriggers(q);
  cb.self = &probe;
  cb.out = out;
  world_->contactTest(&probe, cb);
  if (any) *any = cb.any;
}

}  // namespace eng::phys

// ---------------------------------------------------------------------------

namespace eng {
using phys::PhysicsWorld;

namespace {
// Created on first use and never null, because SetRaycastBatchRunner puts a SequentialRunner in
// place of a null one.
std::shared_ptr<IRaycastBatchRunner>& Runner() {
  static std::shared_ptr<IRaycastBatchRunner> r = std::make_shared<phys::SequentialRunner>();
  return r;
}
}  // namespace

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
  // Layers index a 32-entry matrix of 32-bit rows, so other values are ignored silently; shifting
  // by 32 or more would be undefined.
  if (a < 0 || a > 31 || b < 0 || b > 31) return;
  auto& m = PhysicsWorld::Get().ignoreMask;
  if (ignore) {
    // Both rows are updated to keep the matrix symmetric: ignoring 3 and 5 sets bit 5 in row 3 and
    // bit 3 in row 5, so the order of the arguments does not matter.
    m[a] |= 1u << b;
    m[b] |= 1u << a;
  } else {
    m[a] &= ~(1u << b);
    m[b] &= ~(1u << a);
  }
}

bool Physics::GetIgnoreLayerCollision(int a, int b) { return !PhysicsWorld::Get().LayersCollide(a, b); }

// Adds ignored pairs to the current matrix and never clears existing ones. A missing "collision"
// or "ignore" key counts as success with nothing to do. On failure the matrix is unchanged and
// `error`, if given, receives the path and the reason.
bool Physics::LoadCollisionMatrix(const std::string& path, std::string* error) {
  std::ifstream in(path);
  if (!in) return true;  // no layers file: every pair collides
  // With exceptions turned off, a syntax error comes back as a discarded value, which is tested
  // below.
  auto j = nlohmann::json::parse(in, nullptr, false);
  auto fail = [&](const std::string& m) {
    if (error) *error = path + ": " + m;
    return false;
  };
  if (j.is_discarded() || !j.is_object()) return fail("not a JSON object");
  auto it = j.find("collision");
  if (it == j.end()) return true;
  if (!it->is_object()) return fail("\"collision\" must be an object");
  auto ig = it->find("ignore");
  if (ig == it->end()) return true;
  if (!ig->is_array()) return fail("\"collision.ignore\" must be a list of layer pairs");
  std::vector<std::pair<int, int>> pairs;
  for (size_t i = 0; i < ig->size(); ++i) {
    const auto& p = (*ig)[i];
    if (!p.is_array() || p.size() != 2) return fail("collision.ignore[" + std::to_string(i) + "] is not a pair");
    int l[2];
    for (int k = 0; k < 2; ++k) {
      const auto& e = p[size_t(k)];
      // A layer is an integer from 0 to 31 or a known layer name. 8 is accepted, but 8.0 parses as
      // a float and is refused.
      if (e.is_number_integer() && e.get<long long>() >= 0 && e.get<long long>() <= 31) {
        l[k] = int(e.get<long long>());
      } else if (e.is_string() && LayerMask::NameToLayer(e.get<std::string>()) >= 0) {
        l[k] = LayerMask::NameToLayer(e.get<std::string>());
      } else {
        return fail("collision.ignore[" + std::to_string(i) + "]: " + e.dump() + " is not a layer");
      }
    }
    pairs.emplace_back(l[0], l[1]);
  }
  // Applied once the whole list has passed, so a bad entry late in the file cannot leave half of
  // it in force. Repeated pairs do no harm, as they set the same bits.
  for (auto [a, b] : pairs) IgnoreLayerCollision(a, b, true);
  return true;
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      int32_t layerMask, QueryTriggerInteraction q) {
  auto& w = PhysicsWorld::Get();
  // Syncing comes before the cast so the ray sees current transforms; the mask limits that to the
  // layers this ray can hit.
  w.SyncIfNeeded(uint32_t(layerMask));
  // A miss leaves a default hit here instead of the caller's old one.
  hit = RaycastHit{};
  return w.Raycast(origin, direction, maxDistance, layerMask, q, &hit, nullptr);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int32_t layerMask,
                      QueryTriggerInteraction q) {
  auto& w = PhysicsWorld::Get();
  w.SyncIfNeeded(uint32_t(layerMask));
  return w.Raycast(origin, direction, maxDistance, layerMask, q, nullptr, nullptr);
}

// Returns at most one hit per collider, nearest first, and an empty list on a miss or invalid
// input.
std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                            int32_t layerMask, QueryTriggerInteraction q) {
  auto& w = PhysicsWorld::Get();
  w.SyncIfNeeded(uint32_t(layerMask));
  std::vector<RaycastHit> out;
  w.Raycast(origin, direction, maxDistance, layerMask, q, nullptr, &out);
  return out;
}

namespace {

// True while a caller-supplied runner is installed. Batches then go to Runner() instead of
// CastGroups.
bool g_customRunner = false;

// State shared by the workers of one batch. `rays` and `results` use the same indices as
// `commands`, and groups cover separate ranges, so workers write without locking. The spans own
// nothing and must stay valid while the batch runs.
struct GroupBatch {
  std::span<const RaycastCommand> commands;
  std::span<RaycastHit> results;
  std::vector<phys::PreparedRay> rays;
  std::vector<uint32_t> firsts;  // first command of each group, and the end
};

// One instance is reused so its vectors keep their capacity between batches. For the same reason
// two batches must not run at once.
GroupBatch& Batch() {
  static GroupBatch b;
  return b;
}

void CastOneGroup(void* ctx, size_t g, phys::RayScratch& scratch) {
  auto& b = *static_cast<GroupBatch*>(ctx);
  // The extra end entry in `firsts` makes g + 1 valid for the last group too.
  const uint32_t first = b.firsts[g], end = b.firsts[g + 1];
  // Prepared here, on the worker, rather than all on the caller first.
  for (uint32_t i = first; i < end; ++i) {
    const RaycastCommand& c = b.commands[i];
    phys::PrepareRay(c.from, c.direction, c.distance, c.layerMask, c.queryTriggerInteraction, c.surfaceDetails,
                     b.rays[i]);
  }
  phys::CastGroup(std::span<const phys::PreparedRay>(b.rays.data() + first, end - first),
                  b.results.subspan(first, end - first), scratch);
}

// Groups of `groupSize` consecutive commands, or the given sizes.
void CastGroups(std::span<const RaycastCommand> commands, std::span<RaycastHit> results, uint32_t groupSize,
                std::span<const uint32_t> sizes) {
  GroupBatch& b = Batch();
  b.commands = commands;
  b.results = results;
  // Sized before the workers start, since they write to elements by index and the storage must not
  // move under them.
  b.rays.resize(commands.size());
  b.firsts.clear();
  uint32_t at = 0;
  for (size_t g = 0; at < commands.size(); ++g) {
    b.firsts.push_back(at);
    // Ten commands with a groupSize of 4 give firsts 0, 4, 8, 10. With sizes {3, 2} they give 0,
    // 3, 5, 10: commands beyond the listed sizes form one last group, and surplus sizes go unused.
    uint32_t n = sizes.empty() ? groupSize : g < sizes.size() ? sizes[g] : uint32_t(commands.size()) - at;
    // A size of 0 counts as 1, otherwise `at` would not advance and the loop would not end.
    at = std::min<uint32_t>(uint32_t(commands.size()), at + std::max<uint32_t>(n, 1));
  }
  // Closes the last group. With no commands this is the sole entry, which makes the group count 0.
  b.firsts.push_back(at);
  phys::RayWorkers::Get().Run(b.firsts.size() - 1, CastOneGroup, &b, commands.size());
}

// The layers a batch can hit: what it must see synced.
uint32_t LayersOf(std::span<const RaycastCommand> commands) {
  uint32_t layers = 0;
  for (const RaycastCommand& c : commands) layers |= uint32_t(c.layerMask);
  return layers;
}

}  // namespace

// Casts as many commands as both spans can hold; results past that are not touched. A
// minCommandsPerJob below 1 is raised to 1, and without a custom runner it is the group size.
RaycastBatchHandle Physics::RaycastBatch(std::span<const RaycastCommand> commands, std::span<RaycastHit> results,
                                         int minCommandsPerJob) {
  const size_t n = std::min(commands.size(), results.size());
  // Done once for the union of the masks, before any worker starts reading the world.
  PhysicsWorld::Get().SyncIfNeeded(LayersOf(commands.first(n)));
  if (g_customRunner)
    Runner()->Run(commands.first(n), results.first(n), std::max(1, minCommandsPerJob));
  else
    CastGroups(commands.first(n), results.first(n), uint32_t(std::max(1, minCommandsPerJob)), {});
  return {};
}

// Like RaycastBatch, but the caller chooses which consecutive commands are cast together. Empty
// groupSizes puts each command in its own group. A custom runner does not receive the sizes.
RaycastBatchHandle Physics::RaycastGroups(std::span<const RaycastCommand> commands,
                                          std::span<const uint32_t> groupSizes, std::span<RaycastHit> results) {
  const size_t n = std::min(commands.size(), results.size());
  PhysicsWorld::Get().SyncIfNeeded(LayersOf(commands.first(n)));
  if (g_customRunner)
    Runner()->Run(commands.first(n), results.first(n), 1);
  else
    CastGroups(commands.first(n), results.first(n), 1, groupSizes);
  return {};
}

void Physics::FillSurfaceDetails(RaycastHit& hit) { phys::FillSurfaceDetails(hit); }

void Physics::SetQueryWorkers(int count) { phys::RayWorkers::Get().SetCount(count); }

int Physics::QueryWorkers() { return phys::RayWorkers::Get().count(); }

void Physics::SetRaycastBatchRunner(std::shared_ptr<IRaycastBatchRunner> runner) {
  // Read before the pointer is moved from on the next line; afterwards it would be null.
  g_customRunner = runner != nullptr;
  Runner() = runner ? std::move(runner) : std::make_shared<phys::SequentialRunner>();
}

bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance, int32_t layerMask, QueryTriggerInteraction q) {
  auto& w = PhysicsWorld::Get();
  // Sphere queries sync without a layer mask, unlike the ray casts above.
  w.SyncIfNeeded();
  hit = RaycastHit{};
  return w.SphereCast(origin, radius, direction, maxDistance, layerMask, q, hit);
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius, int32_t layerMask,
                                              QueryTriggerInteraction q) {
  auto& w = PhysicsWorld::Get();
  w.SyncIfNeeded();
  std::vector<Collider*> out;
  w.OverlapSphere(center, radius, layerMask, q, &out, nullptr);
  return out;
}

bool Physics::CheckSphere(const Vector3& center, float radius, int32_t layerMask, QueryTriggerInteraction q) {
  auto& w = PhysicsWorld::Get();
  w.SyncIfNeeded();
  // Must start as false, because the world query returns without writing it for a radius that is
  // not positive.
  bool any = false;
  // The null list puts the callback in its yes-or-no mode, which is cheaper than collecting
  // colliders.
  w.OverlapSphere(center, radius, layerMask, q, nullptr, &any);
  return any;
}

void Physics::SyncTransforms() { PhysicsWorld::Get().SyncTransforms(true); }

void Physics::Simulate(float dt) { PhysicsWorld::Get().Step(dt); }

size_t Physics::SharedShapeCount() { return PhysicsWorld::Get().sharedShapeCount(); }

}  // namespace eng
