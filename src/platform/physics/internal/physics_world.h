#pragma once
// Internal to platform_physics: the Bullet world behind the components. Only
// this library's .cpp files include it (it pulls in Bullet).
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "platform/physics/joints.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"

namespace eng::phys {

inline btVector3 ToBt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
inline Vector3 FromBt(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }

// btCollisionObject::getUserIndex() tells what the user pointer is.
enum ObjectKind : int { kKindNone = 0, kKindBody = 1, kKindCollider = 2 };

struct BodyState;

// A built shape and the data it reads. Shared, so a compound or a standalone
// object that still holds an old shape keeps it alive until it is rebuilt.
struct ShapeHolder {
  std::unique_ptr<btStridingMeshInterface> mesh;
  std::shared_ptr<const std::vector<float>> heights;  // a terrain's, shared with its collider
  // A terrain's samples per side and the height its shape centres on, for
  // rays cast without the shape's own walk.
  int gridSize = 0;
  float gridMid = 0;
  std::unique_ptr<btCollisionShape> shape;  // destroyed first
};

struct ColliderState {
  Collider* collider = nullptr;
  uint32_t id = 0;
  BodyState* owner = nullptr;  // the body this collider moves with
  bool ownerDirty = true;      // find the owner again at the next sync
  bool shapeDirty = true;
  bool inWorld = false;        // registered (enabled on an active object)
  // Leaf shape, scale baked in; user pointer = this (null once retired).
  std::shared_ptr<ShapeHolder> holder;
  btCollisionShape* shape = nullptr;
  std::shared_ptr<ShapeHolder> objectShape;  // what `object` holds
  // Mesh data for texture coordinates (scaled vertices, as in the shape).
  std::vector<Vector3> meshVertices;
  std::vector<int> meshTriangles;
  std::vector<Vector2> meshUv;
  // Shape pose in the collider's frame (centre, capsule axis, terrain middle).
  btTransform offset = btTransform::getIdentity();
  float volume = 0;
  // Standalone object (static colliders and every trigger); null inside a body.
  std::unique_ptr<btCollisionObject> object;
  bool objectInWorld = false;
  int childIndex = -1;  // in owner's compound when not a trigger
  uint64_t syncedVersion = 0;
  uint64_t ownerLayout = 0;  // Transform::layoutVersion() when the owner was last found
  bool deferred = false;     // a move waiting in PhysicsWorld::deferred_
  Vector3 syncedScale{1, 1, 1};
  bool isTrigger() const { return collider->isTrigger(); }
};

struct JointState;

struct BodyState {
  Rigidbody* rb = nullptr;
  uint32_t id = 0;
  bool inWorld = false;
  bool dirty = true;  // compound and mass properties to rebuild
  // A child moved since the compound's bounds were last refreshed: a car's
  // wheels move their rims one by one, the bounds are refreshed once.
  bool boundsDirty = false;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btEmptyShape> emptyShape;
  std::unique_ptr<btRigidBody> body;
  bool bodyInWorld = false;
  std::vector<ColliderState*> colliders;  // members (non-trigger)
  // Compound children by index, as last built; a slot empties when its
  // collider leaves, until the next rebuild.
  std::vector<ColliderState*> children;
  std::vector<std::shared_ptr<ShapeHolder>> childShapes;
  std::vector<ColliderState*> triggers;   // triggers that follow this body
  // Centre-of-mass frame in the object's frame: translate(com) * principal axes.
  btTransform comLocal = btTransform::getIdentity();
  btTransform comInverse = btTransform::getIdentity();  // comLocal.inverse(), kept with it
  Vector3 computedCom{0, 0, 0};
  bool comOverridden = false;
  Vector3 comOverride{0, 0, 0};
  Vector3 inertia{1, 1, 1};
  Quaternion inertiaRotation{1, 0, 0, 0};
  uint32_t generation = 0;  // bumps on every rebuild (joints re-make)
  // Gathered between steps.
  Vector3 force{0, 0, 0}, torque{0, 0, 0}, deltaV{0, 0, 0}, deltaW{0, 0, 0}, angularImpulse{0, 0, 0},
      angularAccel{0, 0, 0};
  bool hasPending = false;
  bool pendingPose = false;  // MovePosition / MoveRotation
  Vector3 movePosition{0, 0, 0};
  Quaternion moveRotation{1, 0, 0, 0};
  // Kept while the body is out of the world.
  Vector3 velocity{0, 0, 0}, angularVelocity{0, 0, 0};
  Vector3 preStepVelocity{0, 0, 0};
  uint64_t syncedVersion = 0;
};

struct JointState {
  Joint* joint = nullptr;
  bool inWorld = false;
  bool dirty = true;
  std::unique_ptr<btTypedConstraint> constraint;
  BodyState* a = nullptr;
  BodyState* b = nullptr;
  uint32_t genA = 0, genB = 0;
  bool warned = false;
};

class PhysicsWorld {
 public:
  static PhysicsWorld& Get();
  ~PhysicsWorld();

  // Components.
  void AddCollider(Collider* c);
  void RemoveCollider(Collider* c, bool sendExits);
  void ColliderShapeChanged(Collider* c);
  void ColliderTriggerChanged(Collider* c);
  void ColliderMaterialChanged(Collider* c);
  BodyState* CreateBodyState(Rigidbody* rb);
  void AddBody(Rigidbody* rb);
  void RemoveBody(Rigidbody* rb);
  void DestroyBodyState(Rigidbody* rb);
  void BodyPropsChanged(BodyState& b);
  void BodyMassChanged(BodyState& b);
  void AddJoint(Joint* j);
  void RemoveJoint(Joint* j);

  // The frame.
  void Step(float dt);
  // Moved transforms reach the world, broadphase bounds included. A query
  // that sees only `visibleLayers` lets the moves of a body's children on
  // other layers wait for the next whole sync (a car's rims, turned with
  // the steering every frame, are on a layer its wheel rays leave out).
  void SyncTransforms(bool force, uint32_t visibleLayers = ~0u);
  void SyncBody(BodyState& b);
  void SyncCollider(ColliderState& s);
  void SyncSubtree(Transform* t);
  // A collider just moved by SetLocalPoseInBody: writes its compound pose
  // from the local poses below its body when nothing else about it is
  // waiting for the sync; false when the sync has to place it.
  bool PlaceFromLocalPoses(ColliderState& s, uint64_t versionBefore);
  // Before a query: the world as the transforms stand.
  void SyncIfNeeded(uint32_t visibleLayers = ~0u) {
    if (Physics::autoSyncTransforms) SyncTransforms(false, visibleLayers);
  }
  // Before reading a shape: poses only, since a compound's broadphase
  // bounds matter only to the step and to queries.
  void SyncPosesIfNeeded() {
    if (Physics::autoSyncTransforms) SyncMoved(false);
  }
  // Before reading or setting a body: what moved inside it (a car's wheels
  // and rims, every step) changes neither its pose nor its mass, so the
  // sync waits unless the body itself, the hierarchy or a scale changed.
  void SyncBodyIfNeeded(const BodyState& b) {
    if (Physics::autoSyncTransforms && (structureDirty_ || b.dirty || layoutSynced_ != Transform::layoutVersion() ||
                                        b.rb->transform()->version() != b.syncedVersion))
      SyncMoved(false);
  }
  void Reset();  // between tests: a fresh Bullet world when nothing is left in it

  // Body helpers.
  btTransform ObjectPose(const BodyState& b) const;  // object frame in world
  void TeleportBody(BodyState& b, const Vector3& p, const Quaternion& q);

  // Queries.
  bool Raycast(const Vector3& origin, const Vector3& dir, float maxDistance, int32_t mask,
               QueryTriggerInteraction q, RaycastHit* closest, std::vector<RaycastHit>* all);
  bool SphereCast(const Vector3& origin, float radius, const Vector3& dir, float maxDistance, int32_t mask,
                  QueryTriggerInteraction q, RaycastHit& hit);
  void OverlapSphere(const Vector3& c, float r, int32_t mask, QueryTriggerInteraction q,
                     std::vector<Collider*>* out, bool* any);

  // Collision matrix.
  uint32_t ignoreMask[32] = {};
  bool LayersCollide(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return true;
    return !((ignoreMask[a] >> b) & 1u);
  }
  // Structural filter shared by the broadphase and the narrowphase.
  bool PairAllowed(const btCollisionObject* a, const btCollisionObject* b) const;
  ColliderState* ColliderOf(const btCollisionObject* o, int childIndex) const;

  std::shared_ptr<IRaycastBatchRunner> batchRunner;
  btDiscreteDynamicsWorld* world() { return world_.get(); }
  // Static boxes, spheres and capsules of one size share one Bullet shape
  // (a world's props); the number of such shapes alive.
  size_t sharedShapeCount() const;

 private:
  PhysicsWorld();
  void CreateWorld();
  void BuildShape(ColliderState& s);
  void PlaceStandalone(ColliderState& s);
  void RemoveStandalone(ColliderState& s);
  void UpdateStandaloneBounds(ColliderState& s);
  void AttachToOwner(ColliderState& s);
  void DetachFromOwner(ColliderState& s);
  Rigidbody* FindOwner(Collider* c) const;
  void RebuildBody(BodyState& b);
  void ApplyBodyFlags(BodyState& b);
  void AddBodyToWorld(BodyState& b);
  // `keepPairs`: the body comes straight back (a rebuild), so its contacts
  // stand and the next step's diff ends those it no longer has.
  void RemoveBodyFromWorld(BodyState& b, bool keepPairs = false);
  void BuildJoint(JointState& j);
  void DropJoint(JointState& j);
  void SyncMoved(bool force, uint32_t visibleLayers = ~0u);
  // Syncs the waiting moves except those on `stillWaiting`'s layers.
  void SyncDeferred(uint32_t stillWaiting);
  void DropDeferred(ColliderState& s);
  // Refreshes the compound bounds of bodies whose children moved; the
  // broadphase too unless the step is about to (it does for active bodies).
  void FlushBounds(bool forStep);
  void PreStep(float dt);
  void PostStep();
  void DispatchContacts();
  void ExitPairsOf(uint32_t colliderId, bool send);
  btTransform ColliderWorldPose(const ColliderState& s) const;

  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  std::unique_ptr<btOverlapFilterCallback> filter_;

  std::vector<ColliderState*> colliders_;  // registered, in registration order
  std::vector<BodyState*> bodies_;         // in the world
  std::vector<BodyState*> allBodies_;      // every live Rigidbody's state
  std::vector<JointState*> joints_;
  uint32_t nextId_ = 1;
  std::vector<Ref<Transform>> changed_;  // scratch for the moved transforms
  bool structureDirty_ = true;
  bool boundsPending_ = false;
  uint64_t layoutSynced_ = 0;  // Transform::layoutVersion() at the last sync
  uint32_t deferLayers_ = 0;   // while syncing: layers whose body children may wait
  std::vector<ColliderState*> deferred_;
  uint32_t deferredLayers_ = 0;  // the layers of what waits in deferred_

  struct Pair {
    uint64_t id = 0;
    Ref<Collider> a, b;
    uint32_t idA = 0, idB = 0;
    bool trigger = false;
    bool seen = false;
    uint64_t eventStep = 0;  // the step whose event `event` is
    size_t event = 0;
  };
  std::map<uint64_t, Pair> pairs_;
  // Nodes of ended pairs, kept for the next pairs that begin.
  std::vector<std::map<uint64_t, Pair>::node_type> spareNodes_;
  uint64_t nextPairId_ = 1;
  int contactDepth_ = 0;
  // Kind and dimensions -> the shape those static colliders share. A shared
  // shape carries no collider: lookups go by the collision object.
  std::map<std::array<float, 5>, std::weak_ptr<ShapeHolder>> sharedShapes_;
  // One step's contact events, kept with their storage between steps.
  struct ContactEvent {
    int phase = 0;
    uint64_t key = 0;
    uint64_t id = 0;
    bool trigger = false;
    Ref<Collider> a, b;
    Collision forA, forB;
  };
  std::vector<ContactEvent> events_;
  uint64_t contactStep_ = 0;
};

inline Transform* BodyTransform(const BodyState& b) { return b.rb->transform(); }
inline btTransform PoseOf(const Transform* t) { return btTransform(ToBt(t->rotation()), ToBt(t->position())); }

}  // namespace eng::phys
