#pragma once
// Internal to platform_physics: rays cast by walking Bullet's broadphase
// trees read-only, so any number of threads can cast at once while nothing
// writes to the world. Debian's Bullet shares one traversal stack between all
// rayTest calls; nothing here goes through it.
#include <cstdint>
#include <span>
#include <thread>
#include <vector>

#include "platform/physics/internal/heightfield_ray.h"
#include "platform/physics/internal/physics_world.h"

namespace eng::phys {

// Rays longer than this are cut: Bullet's float maths loses millimetres past it.
inline constexpr float kMaxQueryDistance = 1e4f;

bool HitsTriggers(QueryTriggerInteraction q);
bool Accept(const ColliderState* s, int32_t mask, bool triggers);
// A standalone object is judged at the broadphase. A body is judged per child
// later, but skipped here when the mask leaves out every child's layer: a
// car's wheel rays then never reach the narrow phase of the car's own shapes.
bool ProxyWanted(const btBroadphaseProxy* proxy, int32_t mask, bool triggers);
void FillHit(RaycastHit& h, ColliderState* s, const Vector3& point, const Vector3& normal, float distance);
void MeshDetails(RaycastHit& h, const ColliderState* s, const btCollisionObject* o, int triangle);

// A ray ready to cast: normalised, cut to the query limit.
struct PreparedRay {
  Vector3 origin{0, 0, 0}, dir{0, -1, 0};
  float distance = 0;  // 0: nothing to cast
  int32_t mask = 0;
  bool triggers = false;
  bool surfaceDetails = true;
};

// False when the command casts nothing (zero direction, no reach, not finite).
bool PrepareRay(const Vector3& origin, const Vector3& direction, float maxDistance, int32_t mask,
                QueryTriggerInteraction q, bool surfaceDetails, PreparedRay& out);

// Per thread: reused between groups, so casting allocates nothing once warm.
struct RayScratch {
  std::vector<const void*> stack;  // broadphase tree nodes
  struct Candidate {
    uint32_t id;
    const btCollisionObject* object;
    btVector3 aabbMin, aabbMax;
  };
  std::vector<Candidate> candidates;
  // The height grid cells the group's rays have read, and the terrain they
  // came from (null: none yet this group). Only a group of many rays shares
  // them: a car's few single rays each fall on cells of their own.
  GridCellCache cells;
  const btCollisionObject* cellsOf = nullptr;
  bool shareCells = false;
};

// Casts a group of rays with one broadphase query over their bounds and
// writes the closest hit of each (hit.collider null when none). Equal
// distances go to the lowest collider id. Reads the world only.
void CastGroup(std::span<const PreparedRay> rays, std::span<RaycastHit> hits, RayScratch& scratch);

// Texture coordinates, triangle and barycentrics of a hit cast without them.
void FillSurfaceDetails(RaycastHit& hit);

// The threads rays are cast on, the caller included. OFFROAD_WORKERS sets the
// count (default: the machine's cores).
class RayWorkers {
 public:
  static RayWorkers& Get();
  ~RayWorkers();
  int count() const { return int(threads_.size()) + 1; }
  void SetCount(int n);  // 0: from OFFROAD_WORKERS, else the machine's cores
  // Runs task(ctx, i, scratch) for every i in [0, n) across the workers and
  // the caller; returns when all are done. `rays` is the work the tasks hold
  // in all: waking a worker costs about what a few hundred rays do, so a
  // small batch wakes fewer of them, or none.
  using Task = void (*)(void* ctx, size_t i, RayScratch& scratch);
  void Run(size_t n, Task task, void* ctx, size_t rays);
  static constexpr size_t kRaysPerWorker = 384;
  RayScratch& callerScratch() { return scratch_[0]; }

 private:
  RayWorkers();
  void Start(int n);
  void Stop();
  void Loop(int worker);
  void Work(int worker);

  struct Shared;
  Shared* shared_;
  std::vector<std::thread> threads_;
  std::vector<RayScratch> scratch_;  // [0] the caller's
};

}  // namespace eng::phys
