// The physics components, their registration and the frame's physics stage.
#include "platform/core/reflect_json.h"

#include <algorithm>
#include <cmath>

#include "platform/core/statics.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/physics/install.h"
#include "platform/physics/internal/physics_world.h"

namespace eng {
using phys::FromBt;
using phys::PhysicsWorld;
using phys::ToBt;

// ---------------------------------------------------------------------------
// Collider

Collider::~Collider() { PhysicsWorld::Get().RemoveCollider(this, false); }

void Collider::Awake() {}
// Being in the physics world follows enabling and disabling, so Awake and OnDestroy have nothing
// to do.
void Collider::OnEnable() { PhysicsWorld::Get().AddCollider(this); }
void Collider::OnDisable() { PhysicsWorld::Get().RemoveCollider(this, true); }
void Collider::OnDestroy() {}

void Collider::SetIsTrigger(bool t) {
  if (t == isTrigger_) return;
  isTrigger_ = t;
  PhysicsWorld::Get().ColliderTriggerChanged(this);
}

void Collider::SetMaterial(const PhysicMaterial& m) {
  material_ = m;
  PhysicsWorld::Get().ColliderMaterialChanged(this);
}

// The shape setters of the derived colliders end here after storing their value, so the world is
// told once the new setting is readable.
void Collider::MarkShapeDirty() { PhysicsWorld::Get().ColliderShapeChanged(this); }

void Collider::SetLocalPoseInBody(const Vector3& localPosition, const Quaternion& localRotation) {
  Transform* t = transform();
  // Read before the move, because SetLocalPositionAndRotation may change it; PlaceFromLocalPoses
  // gets the version the transform had beforehand.
  const uint64_t before = t->version();
  t->SetLocalPositionAndRotation(localPosition, localRotation);
  // A collider outside the world has just its transform moved.
  if (state_ && state_->inWorld) PhysicsWorld::Get().PlaceFromLocalPoses(*state_, before);
}

// In the world the answer comes from the cached owner, refreshed first if it is marked dirty.
// Outside the world there is no such record, so the parents are searched instead.
Rigidbody* Collider::attachedRigidbody() const {
  if (state_ && state_->inWorld) {
    if (state_->ownerDirty) PhysicsWorld::Get().SyncTransforms(true);
    return state_->owner ? state_->owner->rb : nullptr;
  }
  return GetComponentInParent<Rigidbody>();
}

// Brings poses up to date, then asks Bullet for the box of the shape at its current pose. Without
// a shape or a place in the world the result is a zero-size box at the transform's position.
Bounds Collider::bounds() const {
  PhysicsWorld::Get().SyncPosesIfNeeded();
  if (!state_ || !state_->shape) return Bounds(transform()->position(), Vector3(0));
  btTransform pose;
  // A collider with its own collision object has its world pose there. One that is part of a body
  // is a child of the body's compound, so its pose is the body's pose times the child's local
  // pose.
  if (state_->object) {
    pose = state_->object->getWorldTransform();
  } else if (state_->owner && state_->owner->body && state_->childIndex >= 0) {
    pose = state_->owner->body->getWorldTransform() *
           state_->owner->compound->getChildTransform(state_->childIndex);
  } else {
    return Bounds(transform()->position(), Vector3(0));
  }
  btVector3 lo, hi;
  state_->shape->getAabb(pose, lo, hi);
  Bounds b;
  // Bounds holds a centre and half sizes: corners at 1 and 5 on an axis give centre 3 and extent
  // 2.
  b.center = FromBt((lo + hi) * 0.5f);
  b.extents = FromBt((hi - lo) * 0.5f);
  return b;
}

void BoxCollider::SetCenter(const Vector3& c) {
  center_ = c;
  MarkShapeDirty();
}
void BoxCollider::SetSize(const Vector3& s) {
  size_ = s;
  MarkShapeDirty();
}
void SphereCollider::SetCenter(const Vector3& c) {
  center_ = c;
  MarkShapeDirty();
}
void SphereCollider::SetRadius(float r) {
  radius_ = r;
  MarkShapeDirty();
}
void CapsuleCollider::SetCenter(const Vector3& c) {
  center_ = c;
  MarkShapeDirty();
}
void CapsuleCollider::SetRadius(float r) {
  radius_ = r;
  MarkShapeDirty();
}
void CapsuleCollider::SetHeight(float h) {
  height_ = h;
  MarkShapeDirty();
}
void CapsuleCollider::SetDirection(int d) {
  // Out-of-range axes are clamped to the nearest valid one: -1 becomes 0 (x) and 5 becomes 2 (z).
  direction_ = std::clamp(d, 0, 2);
  MarkShapeDirty();
}

// ---------------------------------------------------------------------------
// Meshes

void MeshCollider::SetConvex(bool c) {
  convex_ = c;
  MarkShapeDirty();
}
void MeshCollider::SetMesh(std::shared_ptr<Mesh> m) {
  // The inline arrays are left in place, so passing null makes them the source again.
  sharedMesh_ = std::move(m);
  MarkShapeDirty();
}
void MeshCollider::SetMesh(std::vector<Vector3> vertices, std::vector<int> triangles, std::vector<Vector2> uv) {
  // MeshData prefers the shared mesh, so it must be dropped for the inline data to take effect.
  sharedMesh_.reset();
  vertices_ = std::move(vertices);
  triangles_ = std::move(triangles);
  uv_ = std::move(uv);
  MarkShapeDirty();
}
// Replaces the contents of the three outputs with copies, so the caller may change them without
// touching the collider or the mesh.
void MeshCollider::MeshData(std::vector<Vector3>& vertices, std::vector<int>& triangles, std::vector<Vector2>& uv) const {
  if (sharedMesh_) {
    vertices = sharedMesh_->vertices;
    triangles = sharedMesh_->triangles();
    uv = sharedMesh_->uv;
  } else {
    vertices = vertices_;
    triangles = triangles_;
    uv = uv_;
  }
}

// ---------------------------------------------------------------------------
// Terrain

bool TerrainCollider::SetHeights(float width, float depth, int resolution, std::vector<float> heights) {
  return SetHeights(width, depth, resolution, std::make_shared<const std::vector<float>>(std::move(heights)));
}

bool TerrainCollider::SetHeights(float width, float depth, int resolution, HeightArray heights) {
  // A null array counts as zero heights and so fails the size test below, since the smallest grid
  // needs four.
  const size_t count = heights ? heights->size() : 0;
  // The negated comparisons also refuse NaN sizes. Testing the resolution first keeps a negative
  // value from reaching the size_t product. A resolution of 3 needs exactly 9 heights.
  if (resolution < 2 || !(width > 0) || !(depth > 0) || count != size_t(resolution) * size_t(resolution)) {
    Log::Error("TerrainCollider: " + std::to_string(count) + " heights for a grid of " + std::to_string(resolution) +
               " x " + std::to_string(resolution) + " over " + std::to_string(width) + " x " + std::to_string(depth));
    return false;
  }
  width_ = width;
  depth_ = depth;
  resolution_ = resolution;
  given_ = std::move(heights);
  // The scene's heights are dropped because the new grid replaces them.
  heights_.clear();
  generator_ = TerrainGenerator::Heights;
  // The cached grid must be invalidated before the world is told, or a shape rebuilt from it would
  // still have the old heights.
  effectiveValid_ = false;
  MarkShapeDirty();
  return true;
}

// Heights that are already present are kept and still win over the generator, so these values
// shape the ground only on a collider without heights.
void TerrainCollider::SetGenerator(TerrainGenerator g, float amplitude, float wavelength) {
  generator_ = g;
  amplitude_ = amplitude;
  wavelength_ = wavelength;
  effectiveValid_ = false;
  MarkShapeDirty();
}

const std::vector<float>& TerrainCollider::EffectiveHeights() const {
  // Gives callers a valid reference to an empty grid when there is no usable one.
  static const std::vector<float> kNone;
  const HeightArray& h = SharedEffectiveHeights();
  return h ? *h : kNone;
}

// Builds or checks the grid on first use and keeps the result until SetHeights or SetGenerator
// clears the flag.
const TerrainCollider::HeightArray& TerrainCollider::SharedEffectiveHeights() const {
  if (effectiveValid_) return effective_;
  // Set before the checks, so a failure is cached as null too and its error is logged once rather
  // than on each query.
  effectiveValid_ = true;
  effective_.reset();
  const int res = resolution_;
  // The upper limit bounds the memory: 8193 samples a side is already about 67 million floats.
  if (res < 2 || !(width_ > 0) || !(depth_ > 0) || res > 8193) {
    Log::Error("TerrainCollider on '" + gameObject()->name + "': resolution " + std::to_string(res) +
               " or size is out of range");
    return effective_;
  }
  const size_t n = size_t(res) * size_t(res);
  // Heights given win; no heights and no generator is a flat grid.
  if (given_ || !heights_.empty()) {
    const std::vector<float>& given = given_ ? *given_ : heights_;
    if (given.size() != n) {
      Log::Error("TerrainCollider on '" + gameObject()->name + "': " + std::to_string(given.size()) +
                 " heights for a grid of " + std::to_string(res) + " x " + std::to_string(res));
      return effective_;
    }
    // x - x is 0 for every finite x and NaN for the rest; without a branch
    // the compiler vectorises the pass over a large grid.
    bool infinite = false;
    // Infinity minus infinity is NaN, which compares unequal to 0, so infinities are caught as
    // well as NaN. The result is gathered with |= and the loop has no early exit.
    for (float h : given) infinite |= !(h - h == 0.0f);
    if (infinite) {
      Log::Error("TerrainCollider on '" + gameObject()->name + "': a height is not a finite number");
      return effective_;
    }
    // A grid set by code is shared as it is; one from the scene is small.
    effective_ = given_ ? given_ : std::make_shared<const std::vector<float>>(heights_);
    return effective_;
  }
  // The zero fill is already the flat grid; only Sine with a positive wavelength writes over it,
  // which also keeps the division below away from zero.
  auto grid = std::make_shared<std::vector<float>>(n, 0.0f);
  if (generator_ == TerrainGenerator::Sine && wavelength_ > 0) {
    for (int iz = 0; iz < res; ++iz)
      for (int ix = 0; ix < res; ++ix) {
        // Dividing by res - 1 puts the last sample on the far edge: with width 100 and 5 samples,
        // ix 2 lies at 50 and ix 4 at 100.
        float x = width_ * float(ix) / float(res - 1), z = depth_ * float(iz) / float(res - 1);
        (*grid)[size_t(iz) * size_t(res) + size_t(ix)] =
            amplitude_ * std::sin(2 * Mathf::PI * x / wavelength_) * std::sin(2 * Mathf::PI * z / wavelength_);
      }
  }
  effective_ = std::move(grid);
  return effective_;
}

// Turns the point into grid units, finds its cell and interpolates on one of the cell's two
// triangles. Only the object's position is used; its rotation and scale do not enter.
float TerrainCollider::SampleHeight(const Vector3& worldPoint) const {
  const auto& h = EffectiveHeights();
  Vector3 origin = transform()->position();
  if (h.empty()) return origin.y;
  const int res = resolution_;
  // With width 100 and 5 samples, a point 30 from the origin gives fx 1.2: cell 1, a fifth of the
  // way across.
  float fx = (worldPoint.x - origin.x) / width_ * float(res - 1);
  float fz = (worldPoint.z - origin.z) / depth_ * float(res - 1);
  // Written as negations so that a NaN coordinate counts as outside the grid.
  if (!(fx >= 0) || !(fz >= 0) || fx > float(res - 1) || fz > float(res - 1)) return origin.y;
  // A point exactly on the far edge belongs to the last cell: fx 4 with 5 samples gives ix 3 and
  // tx 1, so ix + 1 stays in the array.
  int ix = std::min(int(fx), res - 2), iz = std::min(int(fz), res - 2);
  float tx = fx - float(ix), tz = fz - float(iz);
  auto at = [&](int x, int z) { return h[size_t(z) * size_t(res) + size_t(x)]; };
  // Bullet splits each cell along the same diagonal (x+z); follow it.
  float y;
  // Each branch is the plane through three corners, starting from the corner at the right angle.
  // With 0 at the near corner, 1 along x and 2 along z, tx 0.25 and tz 0.5 give 0.25 + 1 = 1.25.
  if (tx + tz <= 1)
    y = at(ix, iz) + (at(ix + 1, iz) - at(ix, iz)) * tx + (at(ix, iz + 1) - at(ix, iz)) * tz;
  else
    y = at(ix + 1, iz + 1) + (at(ix, iz + 1) - at(ix + 1, iz + 1)) * (1 - tx) +
        (at(ix + 1, iz) - at(ix + 1, iz + 1)) * (1 - tz);
  return origin.y + y;
}

// ---------------------------------------------------------------------------
// Rigidbody

Rigidbody::Rigidbody() { state_ = PhysicsWorld::Get().CreateBodyState(this); }
// The state lives from constructor to destructor, not from enable to disable, so accessors may use
// it while the body is out of the world.
Rigidbody::~Rigidbody() { PhysicsWorld::Get().DestroyBodyState(this); }

void Rigidbody::Awake() {
  // Scene data writes the field itself: a mass Bullet cannot take would make the
  // body static, or an impulse on it infinite.
  if (!(mass_ > 0)) {
    Log::Warning("Rigidbody on '" + gameObject()->name + "': mass " + std::to_string(mass_) +
                 " is not positive; the smallest mass is used");
    // The same floor as in SetMass. The test above also catches NaN.
    mass_ = 1e-7f;
  }
}
void Rigidbody::OnEnable() { PhysicsWorld::Get().AddBody(this); }
void Rigidbody::OnDisable() { PhysicsWorld::Get().RemoveBody(this); }
void Rigidbody::OnDestroy() {}

namespace {
// Returns the Bullet body only while it is in the world. On null the callers fall back to the
// stored state or the transform, or do nothing.
btRigidBody* Live(const Rigidbody* rb) {
  auto* s = rb->physicsState();
  return s && s->body && s->bodyInWorld ? s->body.get() : nullptr;
}
void Touch(phys::BodyState* s) {
  if (s) PhysicsWorld::Get().BodyPropsChanged(*s);
}
// NaN counts as non-zero here, so the force functions need their separate finiteness test.
bool NonZero(const Vector3& v) { return v.x != 0 || v.y != 0 || v.z != 0; }
}  // namespace

void Rigidbody::SetMass(float m) {
  // The floor keeps the division by mass in AddForce finite for ordinary impulses; Bullet would
  // treat a mass of zero as static.
  mass_ = std::max(m, 1e-7f);
  if (state_) PhysicsWorld::Get().BodyMassChanged(*state_);
}
void Rigidbody::SetDrag(float d) { drag_ = std::max(0.0f, d); }
void Rigidbody::SetAngularDrag(float d) { angularDrag_ = std::max(0.0f, d); }
void Rigidbody::SetMaxAngularVelocity(float w) { maxAngularVelocity_ = std::max(0.0f, w); }
void Rigidbody::SetUseGravity(bool g) {
  useGravity_ = g;
  // Bullet does not move a sleeping body, so without waking it the change would go unnoticed.
  if (auto* b = Live(this)) b->activate(true);
}
void Rigidbody::SetIsKinematic(bool k) {
  if (k == isKinematic_) return;
  isKinematic_ = k;
  Touch(state_);
}
void Rigidbody::SetConstraints(int c) {
  // Bits outside the freeze flags are discarded.
  constraints_ = c & kFreezeAll;
  Touch(state_);
}
// Changes the rotation flags alone and leaves frozen position axes as they were.
void Rigidbody::SetFreezeRotation(bool f) { SetConstraints(f ? (constraints_ | kFreezeRotation) : (constraints_ & ~kFreezeRotation)); }
void Rigidbody::SetCollisionDetectionMode(CollisionDetectionMode m) {
  collisionDetectionMode_ = m;
  Touch(state_);
}

// The result is in the object's local space, as worldCenterOfMass shows by transforming it. An
// override wins over the computed centre until ResetCenterOfMass.
Vector3 Rigidbody::centerOfMass() const {
  PhysicsWorld::Get().SyncBodyIfNeeded(*state_);
  if (state_->comOverridden) return state_->comOverride;
  return state_->computedCom;
}
void Rigidbody::SetCenterOfMass(const Vector3& p) {
  state_->comOverridden = true;
  state_->comOverride = p;
  // Moving the centre of mass goes through the same notification as a new mass.
  PhysicsWorld::Get().BodyMassChanged(*state_);
}
void Rigidbody::ResetCenterOfMass() {
  state_->comOverridden = false;
  PhysicsWorld::Get().BodyMassChanged(*state_);
}
Vector3 Rigidbody::worldCenterOfMass() const {
  PhysicsWorld::Get().SyncBodyIfNeeded(*state_);
  if (auto* b = Live(this)) return FromBt(b->getCenterOfMassPosition());
  return transform()->TransformPoint(centerOfMass());
}
Vector3 Rigidbody::inertiaTensor() const {
  PhysicsWorld::Get().SyncBodyIfNeeded(*state_);
  return state_->inertia;
}
Quaternion Rigidbody::inertiaTensorRotation() const {
  PhysicsWorld::Get().SyncBodyIfNeeded(*state_);
  return state_->inertiaRotation;
}

Vector3 Rigidbody::velocity() const {
  if (auto* b = Live(this)) return FromBt(b->getLinearVelocity());
  return state_->velocity;
}
void Rigidbody::SetVelocity(const Vector3& v) {
  PhysicsWorld::Get().SyncBodyIfNeeded(*state_);
  // Stored even when there is no live body, so the getter can return it while the body is out of
  // the world.
  state_->velocity = v;
  if (auto* b = Live(this)) {
    // A kinematic body's Bullet velocity is not written from here; the value stays in the state.
    if (isKinematic_) return;
    b->setLinearVelocity(ToBt(v));
    // A zero velocity does not wake the body, so stopping something at rest leaves it asleep.
    if (NonZero(v)) b->activate(true);
  }
}
Vector3 Rigidbody::angularVelocity() const {
  if (auto* b = Live(this)) return FromBt(b->getAngularVelocity());
  return state_->angularVelocity;
}
void Rigidbody::SetAngularVelocity(const Vector3& w) {
  PhysicsWorld::Get().SyncBodyIfNeeded(*state_);
  state_->angularVelocity = w;
  if (auto* b = Live(this)) {
    if (isKinematic_) return;
    b->setAngularVelocity(ToBt(w));
    if (NonZero(w)) b->activate(true);
  }
}
// Adds the spin's share, w x r, to the linear velocity, with r measured from the centre of mass in
// world axes. Spin (0, 2, 0) at offset (3, 0, 0) adds (0, 0, -6). Without a live body the stored
// linear velocity is returned alone.
Vector3 Rigidbody::GetPointVelocity(const Vector3& p) const {
  if (auto* b = Live(this)) return FromBt(b->getVelocityInLocalPoint(ToBt(p) - b->getCenterOfMassPosition()));
  return state_->velocity;
}
Vector3 Rigidbody::GetRelativePointVelocity(const Vector3& localPoint) const {
  return GetPointVelocity(transform()->TransformPoint(localPoint));
}

Vector3 Rigidbody::position() const {
  PhysicsWorld::Get().SyncBodyIfNeeded(*state_);
  // Bullet's own body transform sits at the centre of mass, so the object's origin has to come
  // from ObjectPose.
  if (Live(this)) return FromBt(PhysicsWorld::Get().ObjectPose(*state_).getOrigin());
  return transform()->position();
}
Quaternion Rigidbody::rotation() const {
  PhysicsWorld::Get().SyncBodyIfNeeded(*state_);
  if (Live(this)) return FromBt(PhysicsWorld::Get().ObjectPose(*state_).getRotation());
  return transform()->rotation();
}
// A teleport: transform and body are both placed at once, unlike MovePosition, which just records
// a target.
void Rigidbody::SetPosition(const Vector3& p) {
  // Read before the transform changes, since rotation() may sync the body and TeleportBody needs
  // the full pose.
  Quaternion q = rotation();
  transform()->SetPosition(p);
  PhysicsWorld::Get().TeleportBody(*state_, p, q);
  // Marks the transform's new version as already synced, since the body has just been given the
  // same pose.
  state_->syncedVersion = transform()->version();
  PhysicsWorld::Get().SyncTransforms(true);
}
void Rigidbody::SetRotation(const Quaternion& q) {
  Vector3 p = position();
  transform()->SetRotation(q);
  PhysicsWorld::Get().TeleportBody(*state_, p, q);
  state_->syncedVersion = transform()->version();
  PhysicsWorld::Get().SyncTransforms(true);
}
void Rigidbody::MovePosition(const Vector3& p) {
  // The first move request fills in the other half of the pose from the current one. A later
  // MoveRotation then keeps this position, so the two calls may come in either order.
  if (!state_->pendingPose) state_->moveRotation = rotation();
  state_->pendingPose = true;
  state_->movePosition = p;
}
void Rigidbody::MoveRotation(const Quaternion& q) {
  if (!state_->pendingPose) state_->movePosition = position();
  state_->pendingPose = true;
  // Normalised so that the stored target is a unit rotation even if the caller's has drifted.
  state_->moveRotation = glm::normalize(q);
}

// Sums pushes in the body's state instead of applying them to Bullet here. Force and Acceleration
// gather as a force, Impulse and VelocityChange as a change of velocity. With mass 2, a push of 10
// adds 20 to the force as Acceleration and 5 to deltaV as Impulse.
void Rigidbody::AddForce(const Vector3& f, ForceMode mode) {
  // A NaN or infinity in one component spreads to the sum, so a single test covers the three; such
  // a push is dropped before it can spoil the totals.
  if (!NonZero(f) || !std::isfinite(f.x + f.y + f.z)) return;
  phys::BodyState& s = *state_;
  switch (mode) {
    case ForceMode::Force: s.force += f; break;
    case ForceMode::Acceleration: s.force += f * mass_; break;
    case ForceMode::Impulse: s.deltaV += f / mass_; break;
    case ForceMode::VelocityChange: s.deltaV += f; break;
  }
  s.hasPending = true;
  // A sleeping body would not be moved by the pending push.
  WakeUp();
}
void Rigidbody::AddRelativeForce(const Vector3& f, ForceMode mode) { AddForce(rotation() * f, mode); }
// Unlike AddForce, each mode has its own sum, because turning a torque into angular acceleration
// needs the inertia and not just the mass.
void Rigidbody::AddTorque(const Vector3& t, ForceMode mode) {
  if (!NonZero(t) || !std::isfinite(t.x + t.y + t.z)) return;
  phys::BodyState& s = *state_;
  switch (mode) {
    case ForceMode::Force: s.torque += t; break;
    case ForceMode::Acceleration: s.angularAccel += t; break;
    case ForceMode::Impulse: s.angularImpulse += t; break;
    case ForceMode::VelocityChange: s.deltaW += t; break;
  }
  s.hasPending = true;
  WakeUp();
}
void Rigidbody::AddRelativeTorque(const Vector3& t, ForceMode mode) { AddTorque(rotation() * t, mode); }
void Rigidbody::AddForceAtPosition(const Vector3& f, const Vector3& p, ForceMode mode) {
  // The point is tested too, before either half is applied, so a bad point cannot leave the push
  // without its torque.
  if (!NonZero(f) || !std::isfinite(f.x + f.y + f.z + p.x + p.y + p.z)) return;
  AddForce(f, mode);
  const Vector3 r = p - worldCenterOfMass();
  // The torque of the same push: a mass-free mode pushes as if by f * mass.
  const bool massFree = mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange;
  // For mass 2 and an acceleration of (0, 0, 3) at r = (1, 0, 0), the force is (0, 0, 6) and the
  // torque (0, -6, 0).
  const Vector3 t = glm::cross(r, massFree ? f * mass_ : f);
  const bool instant = mode == ForceMode::Impulse || mode == ForceMode::VelocityChange;
  // The mass is already in t, so mass-free modes map to Force or Impulse; passing the original
  // mode on would treat t as an angular acceleration or velocity change.
  AddTorque(t, instant ? ForceMode::Impulse : ForceMode::Force);
}

void Rigidbody::Sleep() {
  if (auto* b = Live(this)) {
    if (isKinematic_) return;
    // Velocities are cleared first so that the body does not resume its old motion when it wakes.
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    b->setActivationState(ISLAND_SLEEPING);
  }
}
void Rigidbody::WakeUp() {
  if (auto* b = Live(this)) b->activate(true);
}
bool Rigidbody::IsSleeping() const {
  auto* b = Live(this);
  // Kinematic bodies and bodies outside the world report false.
  return b && !isKinematic_ && !b->isActive();
}

// ---------------------------------------------------------------------------
// Joints

Joint::~Joint() { PhysicsWorld::Get().RemoveJoint(this); }
void Joint::OnEnable() { PhysicsWorld::Get().AddJoint(this); }
void Joint::OnDisable() { PhysicsWorld::Get().RemoveJoint(this); }
void Joint::OnDestroy() {}
// Joint setters change the fields and flag the state, so several changes in a row cost one flag.
// Without a state there is nothing to flag.
void Joint::MarkDirty() {
  if (state_) state_->dirty = true;
}
void Joint::SetConnectedBody(Rigidbody* rb) {
  connectedBody_ = rb;
  MarkDirty();
}
void Joint::SetAnchor(const Vector3& a) {
  anchor_ = a;
  MarkDirty();
}
void Joint::SetConnectedAnchor(const Vector3& a) {
  connectedAnchor_ = a;
  // An explicit anchor turns automatic placement off; calling
  // SetAutoConfigureConnectedAnchor(true) afterwards turns it on again.
  autoConfigureConnectedAnchor_ = false;
  MarkDirty();
}
void Joint::SetAutoConfigureConnectedAnchor(bool a) {
  autoConfigureConnectedAnchor_ = a;
  MarkDirty();
}
void Joint::SetAxis(const Vector3& a) {
  axis_ = a;
  MarkDirty();
}
void Joint::SetEnableCollision(bool e) {
  enableCollision_ = e;
  MarkDirty();
}
void Joint::SetBreakForce(float f) {
  breakForce_ = f;
  MarkDirty();
}
void Joint::SetBreakTorque(float t) {
  breakTorque_ = t;
  MarkDirty();
}
void HingeJoint::SetUseLimits(bool u) {
  useLimits_ = u;
  MarkDirty();
}
void HingeJoint::SetLimits(const JointLimits& l) {
  limits_ = l;
  MarkDirty();
}
float HingeJoint::angle() const {
  auto* s = physicsState();
  // The angle reads 0 while no constraint exists.
  if (!s || !s->constraint) return 0;
  auto* h = static_cast<btHingeConstraint*>(s->constraint.get());
  // The sign is turned from Bullet's and radians become degrees: 0.5 from Bullet reads as about
  // -28.6.
  return -h->getHingeAngle() * Mathf::Rad2Deg;
}

// ---------------------------------------------------------------------------
// Registration, installing the frame stage, resets

ENG_REGISTER_COMPONENT(Rigidbody);
ENG_REGISTER_COMPONENT(BoxCollider);
ENG_REGISTER_COMPONENT(SphereCollider);
ENG_REGISTER_COMPONENT(CapsuleCollider);
ENG_REGISTER_COMPONENT(MeshCollider);
ENG_REGISTER_COMPONENT(TerrainCollider);
ENG_REGISTER_COMPONENT(HingeJoint);
ENG_REGISTER_COMPONENT(ConfigurableJoint);

namespace {
struct PhysicsStage final : IPhysicsStep {
  void Step(float dt) override { PhysicsWorld::Get().Step(dt); }
};
}  // namespace

void InstallPhysics() {
  // Static because the world keeps a pointer to it; installing again stores the same pointer.
  static PhysicsStage stage;
  World::Get().stages.physics = &stage;
}

// Clears the shared query state and the batch runner along with the physics world, so nothing set
// on them carries over a reset.
ENG_STATIC_RESET([] {
  Physics::state = {};
  Physics::SetRaycastBatchRunner(nullptr);
  PhysicsWorld::Get().Reset();
});

}  // namespace eng
