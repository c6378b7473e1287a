#pragma once
// The physics world's settings, queries and contact records.
//
// Layer masks. Every query takes a 32-bit mask of layers it may hit; a
// collider is hit when the bit of its own object's layer is set (child
// colliders of one body may sit on different layers). The default mask leaves
// out layer 2, "Ignore Raycast"; an explicit mask is taken as given. This is
// how a car's wheels skip the car: the body's colliders sit on a layer the
// wheels' mask leaves out, e.g. ~(scanIgnoreLayers | 1 << 2).
//
// Query policy: rays see front faces only (mesh and terrain triangles wind
// clockwise seen from the front) and nothing from a ray that starts inside a
// convex collider; a sphere cast ignores colliders it overlaps at its start.
// Triggers are hit according to QueryTriggerInteraction (UseGlobal reads
// Physics::queriesHitTriggers).
//
// Transforms moved by code reach the physics world before the next step and,
// with autoSyncTransforms, before each query; SyncTransforms() does it at once.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/math/mathf.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace eng {

class GameObject;

enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

struct RaycastHit {
  Vector3 point{0, 0, 0};
  Vector3 normal{0, 0, 0};
  float distance = 0;
  Ref<Collider> collider;  // null: no hit
  Ref<Rigidbody> rigidbody;  // the collider's body, null for a static collider
  Ref<Transform> transform;  // the body's transform, else the collider's
  // Mesh: the hit triangle's uv, interpolated; terrain: (x / width, z / depth)
  // over the grid; zero elsewhere.
  Vector2 textureCoord{0, 0};
  int triangleIndex = -1;  // meshes only
  Vector3 barycentricCoordinate{0, 0, 0};
  explicit operator bool() const { return collider.get() != nullptr; }
};

// One ray of a batch.
struct RaycastCommand {
  Vector3 from{0, 0, 0};
  Vector3 direction{0, -1, 0};  // normalised by the query
  float distance = Mathf::Infinity;
  int32_t layerMask = ~(1 << 2);
  QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal;
  // Texture coordinates and barycentrics of the hit. A caller that keeps few
  // of many hits leaves them out and asks with Physics::FillSurfaceDetails.
  bool surfaceDetails = true;
};

// Runs a batch of rays. The default runs them in order on the calling thread;
// a worker pool can take its place later (each command is independent and
// reads the world only).
class IRaycastBatchRunner {
 public:
  virtual ~IRaycastBatchRunner() = default;
  // Fills results[i] for commands[i]; minCommandsPerJob is a hint for splitting.
  virtual void Run(std::span<const RaycastCommand> commands, std::span<RaycastHit> results,
                   int minCommandsPerJob) = 0;
};

// A scheduled batch; Complete() waits for it. Complete before reading results
// and before the world steps.
class RaycastBatchHandle {
 public:
  void Complete() {}
  bool IsCompleted() const { return true; }
};

struct ContactPoint {
  Vector3 point{0, 0, 0};
  Vector3 normal{0, 0, 0};  // world, pointing from the other collider towards this one
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
  float separation = 0;  // negative when penetrating
};

// What a receiver of OnCollisionEnter/Stay/Exit is told. Valid during the hook.
struct Collision {
  Collider* collider = nullptr;  // the other collider
  Rigidbody* rigidbody = nullptr;  // the other collider's body, if any
  GameObject* gameObject = nullptr;  // the other body's object, else the other collider's
  Transform* transform = nullptr;
  std::vector<ContactPoint> contacts;  // empty on exit
  // Other body's velocity minus this body's, before the step's solve.
  Vector3 relativeVelocity{0, 0, 0};
  // Total impulse the step's solver applied to this side (N s).
  Vector3 impulse{0, 0, 0};
  // The same for every event of one touching pair, from enter to exit.
  uint64_t id = 0;
  int contactCount() const { return int(contacts.size()); }
  const ContactPoint& GetContact(int i) const { return contacts[size_t(i)]; }
};

// Physics's values with every default, written once: a reset is
// `Physics::state = {}`.
struct PhysicsState {
  Vector3 gravity{0, -9.81f, 0};
  bool queriesHitTriggers = true;
  bool queriesHitBackfaces = false;
  bool autoSyncTransforms = true;
  float sleepLinearThreshold = 0.1f;
  float sleepAngularThreshold = 0.1f;
};

struct Physics {
  static inline PhysicsState state;
  // Read at every step.
  static inline Vector3& gravity = state.gravity;
  static inline bool& queriesHitTriggers = state.queriesHitTriggers;
  static inline bool& queriesHitBackfaces = state.queriesHitBackfaces;
  static inline bool& autoSyncTransforms = state.autoSyncTransforms;
  // Bodies slower than these (m/s, rad/s) for two seconds fall asleep.
  static inline float& sleepLinearThreshold = state.sleepLinearThreshold;
  static inline float& sleepAngularThreshold = state.sleepAngularThreshold;

  static constexpr int kIgnoreRaycastLayer = 2;
  static constexpr int32_t DefaultRaycastLayers = ~(1 << 2);
  static constexpr int32_t AllLayers = -1;

  // --- collision matrix (all pairs collide at start) ---
  static void IgnoreLayerCollision(int a, int b, bool ignore = true);
  static bool GetIgnoreLayerCollision(int a, int b);
  // Reads the optional "collision" section of a layers file:
  //   "collision": { "ignore": [["Water", "Vehicle"], [24, 27], ...] }
  // with layer names or numbers. A file or section that is absent changes
  // nothing and is not an error; a malformed one returns false with `error`.
  static bool LoadCollisionMatrix(const std::string& path, std::string* error);

  // --- queries ---
  static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                      float maxDistance = Mathf::Infinity, int32_t layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = Mathf::Infinity,
                      int32_t layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  // Every hit along the ray, nearest first (one per collider).
  static std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                            float maxDistance = Mathf::Infinity,
                                            int32_t layerMask = DefaultRaycastLayers,
                                            QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  // results.size() must be at least commands.size(); extra results are left alone.
  static RaycastBatchHandle RaycastBatch(std::span<const RaycastCommand> commands, std::span<RaycastHit> results,
                                         int minCommandsPerJob = 8);
  // Null restores the sequential runner.
  static void SetRaycastBatchRunner(std::shared_ptr<IRaycastBatchRunner> runner);
  // Rays in groups of nearby rays (one car's wheels): one broadphase query
  // per group over its rays' bounds, the groups spread over the query
  // workers, one transform sync for all. groupSizes add up to the commands.
  // Nothing may write to the world or the game objects meanwhile; the call
  // returns when every result is in.
  static RaycastBatchHandle RaycastGroups(std::span<const RaycastCommand> commands,
                                          std::span<const uint32_t> groupSizes, std::span<RaycastHit> results);
  static void FillSurfaceDetails(RaycastHit& hit);
  // Threads that cast batches, the caller included; 0 restores the default
  // (OFFROAD_WORKERS, else the machine's cores).
  static void SetQueryWorkers(int count);
  static int QueryWorkers();

  static bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance = Mathf::Infinity, int32_t layerMask = DefaultRaycastLayers,
                         QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static std::vector<Collider*> OverlapSphere(const Vector3& center, float radius,
                                              int32_t layerMask = AllLayers,
                                              QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static bool CheckSphere(const Vector3& center, float radius, int32_t layerMask = DefaultRaycastLayers,
                          QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);

  // Pushes every transform moved by code into the physics world now.
  static void SyncTransforms();
  // One step of dt outside the frame (tools and benchmarks); the frame calls
  // this itself once per fixed step.
  static void Simulate(float dt);
  // Shapes shared by static boxes, spheres and capsules of one size (a world's
  // props), for benchmarks and tests.
  static size_t SharedShapeCount();
};

}  // namespace eng
