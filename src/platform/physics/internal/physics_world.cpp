// The physics world: Bullet's callbacks, its life cycle, pair filtering and the step.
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
#include "platform/physics/internal/bullet_memory.h"

namespace eng::phys {

namespace {

// Wires Bullet to the engine's colliders, bodies and joints and advances them together. Step
// brings moved transforms into Bullet, PreStep turns gathered forces into velocities, Bullet
// simulates, and PostStep copies the poses back before contacts go out. Pairs are filtered in
// stages: PairAllowed at the broadphase, the dispatcher again with sleep and layers, then
// ChildPairCallback inside compounds. The callbacks hold no state of their own and reach the world
// through PhysicsWorld::Get(). An object's user index says whether its user pointer is a BodyState
// or a ColliderState, so it has to be read before the pointer is used.
ColliderState* ShapeCollider(const btCollisionShape* s) {
  return s ? static_cast<ColliderState*>(s->getUserPointer()) : nullptr;
}

int LayerOf(const ColliderState* s) { return s->collider->gameObject()->layer(); }

// Per child shape pair inside compounds: the layer matrix.
bool ChildPairCallback(const btCollisionShape* a, const btCollisionShape* b) {
  ColliderState* ca = ShapeCollider(a);
  ColliderState* cb = ShapeCollider(b);
  // A shape without a collider has no layer to look up, so its pair passes.
  if (!ca || !cb) return true;
  return PhysicsWorld::Get().LayersCollide(LayerOf(ca), LayerOf(cb));
}

// When two materials disagree, the larger enumerator wins, so the order of the enum sets the
// priority. For 0.4 and 0.8, Average gives 0.6 and Multiply 0.32.
float Combine(PhysicMaterialCombine ra, PhysicMaterialCombine rb, float a, float b) {
  switch (std::max(ra, rb)) {
    case PhysicMaterialCombine::Average: return 0.5f * (a + b);
    case PhysicMaterialCombine::Minimum: return std::min(a, b);
    case PhysicMaterialCombine::Multiply: return a * b;
    case PhysicMaterialCombine::Maximum: return std::max(a, b);
  }
  return a;
}

// The collider behind a wrapper: its leaf shape's, or, for a shared shape of
// a standalone collider, its object's.
ColliderState* WrapperCollider(const btCollisionObjectWrapper* w) {
  // The shape is asked first because a body's object points at its BodyState and can't name a
  // single collider. The kind test below keeps that pointer from being cast to the wrong type.
  if (ColliderState* s = ShapeCollider(w->getCollisionShape())) return s;
  const btCollisionObject* o = w->getCollisionObject();
  return o && o->getUserIndex() == kKindCollider ? static_cast<ColliderState*>(o->getUserPointer()) : nullptr;
}

// Bullet calls this only for contacts where an object carries CF_CUSTOM_MATERIAL_CALLBACK. It
// replaces the friction and restitution Bullet has just combined itself.
bool MaterialCallback(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                      const btCollisionObjectWrapper* w1, int, int) {
  ColliderState* a = WrapperCollider(w0);
  ColliderState* b = WrapperCollider(w1);
  if (!a || !b) return true;
  const PhysicMaterial& ma = a->collider->material();
  const PhysicMaterial& mb = b->collider->material();
  cp.m_combinedFriction = Combine(ma.frictionCombine, mb.frictionCombine, ma.dynamicFriction, mb.dynamicFriction);
  cp.m_combinedRestitution = Combine(ma.bounceCombine, mb.bounceCombine, ma.bounciness, mb.bounciness);
  return true;
}

// Takes the place of Bullet's group and mask test. A refused pair stays out of the pair cache;
// layers are left to the later stages.
struct FilterCallback : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    return PhysicsWorld::Get().PairAllowed(static_cast<const btCollisionObject*>(p0->m_clientObject),
                                           static_cast<const btCollisionObject*>(p1->m_clientObject));
  }
};

class Dispatcher : public btCollisionDispatcher {
 public:
  using btCollisionDispatcher::btCollisionDispatcher;
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
    PhysicsWorld& w = PhysicsWorld::Get();
    // Asked again because a pair already in the cache was let in under the trigger and kinematic
    // flags of that time.
    if (!w.PairAllowed(a, b)) return false;
    // Nothing awake on either side: keep the last contacts as they are.
    auto awake = [](const btCollisionObject* o) {
      // A collider's own object is as awake as the body that owns it; without a body it counts as
      // asleep.
      if (o->getUserIndex() == kKindBody) return o->isActive();
      auto* s = static_cast<ColliderState*>(o->getUserPointer());
      if (s->owner && s->owner->body) return s->owner->body->isActive();
      return false;
    };
    if (!awake(a) && !awake(b)) {
      auto* sa = static_cast<ColliderState*>(a->getUserPointer());
      auto* sb = static_cast<ColliderState*>(b->getUserPointer());
      // Two triggers are still tested when nothing is awake, since neither may have a body that
      // could wake. The kind tests come first so that isTrigger() isn't called through a BodyState
      // pointer.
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
      // With two or more children, one child's refused layer says nothing about the others, so the
      // pair has to go on.
      if (bs->colliders.size() == 1 && !w.LayersCollide(LayerOf(ss), LayerOf(bs->colliders[0]))) return false;
    }
    return true;
  }
};


}  // namespace

// ---------------------------------------------------------------------------

PhysicsWorld& PhysicsWorld::Get() {
  // Built on the first call. The constructor must not reach Get() itself, which would re-enter
  // this initialisation; the callbacks it registers do so only once Bullet runs them.
  static PhysicsWorld w;
  return w;
}

PhysicsWorld::PhysicsWorld() {
  // Comes before CreateWorld so that the world's own blocks already go through the free lists. The
  // three hooks below are Bullet globals, shared by every Bullet world in the process.
  KeepBulletBlocks();
  gCompoundChildShapePairCallback = &ChildPairCallback;
  gCompoundCompoundChildShapePairCallback = &ChildPairCallback;
  gContactAddedCallback = &MaterialCallback;
  CreateWorld();
  Transform::TrackChanges(true);
}

PhysicsWorld::~PhysicsWorld() {
  // Process exit: components may outlive us in a static World; cut the links.
  for (ColliderState* s : colliders_) s->collider->state_ = nullptr;
  for (BodyState* b : allBodies_) b->rb->state_ = nullptr;
  for (JointState* j : joints_) j->joint->state_ = nullptr;
}

void PhysicsWorld::CreateWorld() {
  // Users go before what they use: the world holds raw pointers to the other four, and the
  // dispatcher one to the configuration. Plain reassignment below would free the old configuration
  // under a live dispatcher.
  world_.reset();
  solver_.reset();
  broadphase_.reset();
  dispatcher_.reset();
  config_.reset();
  // Bullet's default pools hold 4096 contact manifolds (3.6 MB) up front; a
  // scene rarely has a hundred pairs in contact, and past the pool Bullet
  // takes the rest from the heap.
  btDefaultCollisionConstructionInfo pools;
  pools.m_defaultMaxPersistentManifoldPoolSize = 512;
  pools.m_defaultMaxCollisionAlgorithmPoolSize = 512;
  config_ = std::make_unique<btDefaultCollisionConfiguration>(pools);
  dispatcher_ = std::make_unique<Dispatcher>(config_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
  world_->setGravity(btVector3(0, 0, 0));  // applied by PreStep, with the body's own damping
  // Bullet then refreshes the bounds of active objects only; whatever is moved by hand while
  // inactive needs its bounds updated by hand too.
  world_->setForceUpdateAllAabbs(false);
  // The pair cache keeps a raw pointer, so filter_ has to live as long as the broadphase. A new
  // broadphase brings a new cache, hence the call on each rebuild.
  filter_ = std::make_unique<FilterCallback>();
  world_->getPairCache()->setOverlapFilterCallback(filter_.get());
}

void PhysicsWorld::Reset() {
  pairs_.clear();
  nextPairId_ = 1;
  for (uint32_t& m : ignoreMask) m = 0;
  batchRunner.reset();
  // The Bullet world is replaced only when nothing is registered, as remaining colliders, bodies
  // or joints may still have objects in it. Otherwise it stays and nextId_ carries on.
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
    // Children are looked up by Bullet's child index: with three of them 0 to 2 pass, while -1 or
    // 3 gives null.
    if (childIndex >= 0 && size_t(childIndex) < b->children.size()) return b->children[size_t(childIndex)];
  }
  return nullptr;
}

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
    // Only a non-kinematic body's solid shapes count as dynamic.
    dynamic = body && !body->rb->isKinematic() && !trigger;
    return true;
  };
  const BodyState *ba = nullptr, *bb = nullptr;
  bool ta = false, tb = false, da = false, db = false;
  if (!info(a, ba, ta, da) || !info(b, bb, tb, db)) return false;
  // The null test matters: two colliders without a body both have a null owner and would otherwise
  // pass for one body.
  if (ba && ba == bb) return false;  // a body never touches itself
  // A trigger needs a body on either side, kinematic or not, or another trigger. A bodiless
  // trigger against a bodiless solid is refused.
  if (ta || tb) return ba || bb || (ta && tb);
  // Solids need one dynamic side, so kinematic against kinematic or static makes no pair.
  return da || db;
}

// ---------------------------------------------------------------------------
// The step

void PhysicsWorld::PreStep(float dt) {
  const Vector3 g = Physics::gravity;
  for (BodyState* b : bodies_) {
    if (!b->body || !b->bodyInWorld) continue;
    Rigidbody* rb = b->rb;
    btRigidBody* body = b->body.get();
    body->setSleepingThresholds(Physics::sleepLinearThreshold, Physics::sleepAngularThreshold);
    if (rb->isKinematic()) {
      // Bullet's transform sits at the centre of mass, hence comLocal. pendingPose stays set here:
      // PostStep still needs it to write the target to the transform.
      if (b->pendingPose) {
        body->setWorldTransform(btTransform(ToBt(b->moveRotation), ToBt(b->movePosition)) * b->comLocal);
        world_->updateSingleAabb(body);
      }
      b->force = b->torque = b->deltaV = b->deltaW = b->angularImpulse = b->angularAccel = Vector3(0);
      b->hasPending = false;
      b->preStepVelocity = FromBt(body->getLinearVelocity());
      continue;
    }
    if (b->pendingPose) {
      TeleportBody(*b, b->movePosition, b->moveRotation);
      b->pendingPose = false;
    }
    // Must precede the sleep test, or a force on a sleeping body would wait in the accumulators
    // without moving it.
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
    // A force is scaled by inverse mass and time, deltaV is added as it is: force 10 on mass 2
    // over 0.02 s adds 0.1. The linear factor then removes locked axes.
    btVector3 dv = ToBt(b->force * invMass * dt + b->deltaV);
    if (rb->useGravity()) dv += ToBt(g * dt);
    v += dv * lf;
    const btMatrix3x3& invI = body->getInvInertiaTensorWorld();
    // Torque and angular impulse pass through the inverse inertia; angularAccel and deltaW are
    // independent of it and bypass it.
    btVector3 dw = invI * ToBt(b->torque * dt + b->angularImpulse) + ToBt(b->angularAccel * dt + b->deltaW);
    w += dw * af;
    // Dividing can't reverse the motion, however strong the drag: drag 100 at 0.02 s leaves a
    // third of the speed, where multiplying by 1 - drag * dt would give -1.
    v /= 1.0f + std::max(0.0f, rb->drag()) * dt;
    w /= 1.0f + std::max(0.0f, rb->angularDrag()) * dt;
    const float maxW = std::max(0.0f, rb->maxAngularVelocity());
    if (w.length2() > maxW * maxW) w *= maxW / w.length();
    body->setLinearVelocity(v);
    body->setAngularVelocity(w);
    // Recorded before the solver runs, so it holds the speed before this step's contacts change
    // it.
    b->preStepVelocity = FromBt(v);
    b->force = b->torque = b->deltaV = b->deltaW = b->angularImpulse = b->angularAccel = Vector3(0);
    b->hasPending = false;
  }
}

void PhysicsWorld::PostStep() {
  for (BodyState* b : bodies_) {
    if (!b->body || !b->bodyInWorld) continue;
    Rigidbody* rb = b->rb;
    btRigidBody* body = b->body.get();
    Transform* t = BodyTransform(*b);
    if (rb->isKinematic()) {
      if (b->pendingPose) {
        // The requested pose is written itself, not one read back through the centre of mass
        // offset.
        t->SetPositionAndRotation(b->movePosition, b->moveRotation);
        b->pendingPose = false;
      } else {
        continue;
      }
    } else {
      if (!body->isActive()) continue;
      btVector3 w = body->getAngularVelocity();
      const float maxW = std::max(0.0f, rb->maxAngularVelocity());
      // Contacts and joints may have added spin since PreStep's clamp. This pose is already
      // integrated, so the limit takes effect from the next step.
      if (w.length2() > maxW * maxW) body->setAngularVelocity(w * (maxW / w.length()));
      btTransform pose = body->getWorldTransform() * b->comInverse;
      t->SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
    }
    // Read after the pose is written, so the stored version includes the step's own change.
    b->syncedVersion = t->version();
    for (ColliderState* s : b->colliders) s->syncedVersion = s->collider->transform()->version();
    for (ColliderState* s : b->triggers) {
      s->syncedVersion = s->collider->transform()->version();
      if (s->object) {
        // Triggers have objects of their own, which Bullet doesn't carry along with the body.
        s->object->setWorldTransform(ColliderWorldPose(*s));
        UpdateStandaloneBounds(*s);
      }
    }
  }
  // Broken joints go away with their component.
  std::vector<Joint*> broken;
  // Bullet disables a constraint once its breaking impulse is exceeded. Joints are gathered first
  // so that dropping them can't disturb this loop.
  for (JointState* j : joints_)
    if (j->constraint && !j->constraint->isEnabled()) broken.push_back(j->joint);
  for (Joint* j : broken) {
    DropJoint(*j->state_);
    Destroy(j);
  }
}

void PhysicsWorld::Step(float dt) {
  if (dt <= 0) return;
  SyncMoved(false);
  FlushBounds(true);
  PreStep(dt);
  // Zero substeps makes Bullet take one step of exactly dt, with no remainder carried over and no
  // interpolated poses.
  world_->stepSimulation(dt, 0, dt);
  PostStep();
  // The step's own pose write-backs are in the world already.
  Transform::TakeChanged(changed_);
  // Runs after the change list is emptied, so transforms moved during dispatch stay on record for
  // the next Step.
  DispatchContacts();
}

}  // namespace eng::phys
