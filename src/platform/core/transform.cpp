/*
 * Keeps each transform's local pose as the truth and derives its world pose only when someone
 * asks. Pose setters store local values and end in Touch, which marks the subtree stale, takes a
 * new version number and, while tracking is on, queues the transform for TakeChanged. World
 * getters go through UpdateWorld, which refreshes the ancestors first. SetParent relinks the tree,
 * so it also advances the layout clock and reports a change of activity to the World. The clocks
 * and the queue are shared by all transforms.
 */
#include "platform/core/transform.h"

#include <algorithm>

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/world.h"

namespace eng {

// The pose itself is read by the loader from the object's "transform".
ENG_REGISTER_COMPONENT(Transform);

namespace {
uint64_t g_transformClock = 0;
uint64_t g_layoutClock = 1;
bool g_trackChanges = false;
std::vector<Ref<Transform>> g_changed;
}  // namespace

// A stale transform has only stale descendants, so the walk can stop at one already marked.
// UpdateWorld keeps this true by refreshing parents before children.
void Transform::MarkWorldDirty() {
  if (worldDirty_) return;
  worldDirty_ = true;
  for (Transform* c : children_) c->MarkWorldDirty();
}

void Transform::UpdateWorld() const {
  if (!worldDirty_) return;
  // The rotation with its columns scaled: what multiplying by the scale
  // matrix gives, without building one for every moved transform.
  glm::mat3 local = glm::mat3_cast(localRotation_);
  local[0] *= localScale_.x;
  local[1] *= localScale_.y;
  local[2] *= localScale_.z;
  if (parent_) {
    parent_->UpdateWorld();
    worldPosition_ = parent_->worldPosition_ + parent_->worldLinear_ * localPosition_;
    worldRotation_ = parent_->worldRotation_ * localRotation_;
    // A plain product per axis, while worldLinear_ holds the true map. Under a parent scaled
    // (2,1,1), an unscaled child turned 90 degrees about z is stretched along its own y, yet this
    // still gives (2,1,1).
    worldScale_ = parent_->worldScale_ * localScale_;
    worldLinear_ = parent_->worldLinear_ * local;
  } else {
    worldPosition_ = localPosition_;
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
    worldLinear_ = local;
  }
  worldDirty_ = false;
}

void Transform::Touch() {
  MarkWorldDirty();
  version_ = ++g_transformClock;
  hasChanged = true;
  if (g_trackChanges && !queued_) {
    queued_ = true;
    g_changed.emplace_back(this);
  }
}

void Transform::TrackChanges(bool on) {
  g_trackChanges = on;
  if (!on) {
    std::vector<Ref<Transform>> drop;
    // Empties the queue and clears the queued_ marks; a mark left set would keep that transform
    // out of the queue when tracking resumes.
    TakeChanged(drop);
  }
}

void Transform::TakeChanged(std::vector<Ref<Transform>>& out) {
  out.clear();
  out.swap(g_changed);
  for (auto& r : out)
    if (Transform* t = r.get()) t->queued_ = false;
}

uint64_t Transform::layoutVersion() { return g_layoutClock; }

// The newest version on the path to the root, so moving a parent shows in its children without
// writing to them: own 5, parent 9 gives 9. SetParent takes a fresh number through Touch, so
// leaving that parent does not bring the result back down.
uint64_t Transform::version() const {
  uint64_t v = version_;
  for (const Transform* p = parent_; p; p = p->parent_) v = std::max(v, p->version_);
  return v;
}

void Transform::SetLocalPosition(const Vector3& p) {
  localPosition_ = p;
  Touch();
}
void Transform::SetLocalRotation(const Quaternion& q) {
  localRotation_ = glm::normalize(q);
  Touch();
}
void Transform::SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q) {
  localPosition_ = p;
  localRotation_ = glm::normalize(q);
  Touch();
}
void Transform::SetLocalScale(const Vector3& s) {
  localScale_ = s;
  ++g_layoutClock;
  Touch();
}
Vector3 Transform::localEulerAngles() const { return Quat::ToEuler(localRotation_); }
void Transform::SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Quat::Euler(e.x, e.y, e.z)); }

Quaternion Transform::rotation() const {
  UpdateWorld();
  return worldRotation_;
}

Vector3 Transform::position() const {
  UpdateWorld();
  return worldPosition_;
}

Vector3 Transform::lossyScale() const {
  UpdateWorld();
  return worldScale_;
}

void Transform::SetPosition(const Vector3& p) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
  Touch();
}

void Transform::SetRotation(const Quaternion& q) {
  localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
  Touch();
}

// What SetPosition then SetRotation do, marked moved once: the wheels set
// three of these each per physics step.
void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
  localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
  Touch();
}

Vector3 Transform::eulerAngles() const { return Quat::ToEuler(rotation()); }
void Transform::SetEulerAngles(const Vector3& e) { SetRotation(Quat::Euler(e.x, e.y, e.z)); }

Vector3 Transform::forward() const { return rotation() * Vector3(0, 0, 1); }
Vector3 Transform::right() const { return rotation() * Vector3(1, 0, 0); }
Vector3 Transform::up() const { return rotation() * Vector3(0, 1, 0); }

Vector3 Transform::TransformPoint(const Vector3& p) const {
  UpdateWorld();
  return worldPosition_ + worldLinear_ * p;
}

// Undoes each level from the root down to this one: subtract position, turn back, divide by scale.
// With no rotation, position 10 and scale 2 on x, 14 becomes 2. An axis with scale 0 has no
// inverse and gives 0.
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
  Vector3 local = parent_ ? parent_->InverseTransformPoint(p) : p;
  Vector3 d = glm::inverse(localRotation_) * (local - localPosition_);
  auto safeDiv = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
  return {safeDiv(d.x, localScale_.x), safeDiv(d.y, localScale_.y), safeDiv(d.z, localScale_.z)};
}

Vector3 Transform::TransformDirection(const Vector3& d) const { return rotation() * d; }
Vector3 Transform::InverseTransformDirection(const Vector3& d) const { return glm::inverse(rotation()) * d; }

Vector3 Transform::TransformVector(const Vector3& v) const {
  UpdateWorld();
  return worldLinear_ * v;
}

Vector3 Transform::InverseTransformVector(const Vector3& v) const {
  // The difference of two points cancels the translation and leaves rotation and scale undone.
  return InverseTransformPoint(v + position()) - InverseTransformPoint(position()) ;
}

Matrix4x4 Transform::localToWorldMatrix() const {
  UpdateWorld();
  Matrix4x4 m(worldLinear_);
  m[3] = Vector4(worldPosition_, 1.0f);
  return m;
}

Matrix4x4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

void Transform::Translate(const Vector3& d, Space space) {
  SetPosition(position() + (space == Space::Self ? TransformDirection(d) : d));
}

// Multiplying on the right turns about the object's own axes, on the left about the world's.
void Transform::Rotate(const Vector3& euler, Space space) {
  Quaternion q = Quat::Euler(euler.x, euler.y, euler.z);
  if (space == Space::Self)
    SetLocalRotation(localRotation_ * q);
  else
    SetRotation(q * rotation());
}

void Transform::Rotate(const Vector3& axis, float angle, Space space) {
  Quaternion q = Quat::AngleAxis(angle, axis);
  if (space == Space::Self)
    SetLocalRotation(localRotation_ * q);
  else
    SetRotation(q * rotation());
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float angle) {
  Quaternion q = Quat::AngleAxis(angle, axis);
  SetPosition(point + q * (position() - point));
  SetRotation(q * rotation());
}

void Transform::LookAt(const Vector3& target, const Vector3& worldUp) {
  Vector3 f = target - position();
  // Compares the squared length, so a target within about 1e-6 units leaves the rotation alone:
  // there is no usable direction to look in.
  if (glm::dot(f, f) < 1e-12f) return;
  SetRotation(Quat::LookRotation(f, worldUp));
}

void Transform::LookAt(const Transform& target, const Vector3& worldUp) { LookAt(target.position(), worldUp); }

Transform* Transform::root() const {
  const Transform* t = this;
  while (t->parent_) t = t->parent_;
  return const_cast<Transform*>(t);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  for (Transform* p = parent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  // Activity and world pose are read while the old parent is still linked; afterwards they would
  // answer for the new one.
  const bool wasActive = gameObject()->activeInHierarchy();
  Vector3 wp;
  Quaternion wr;
  Vector3 ws;
  if (worldPositionStays) {
    wp = position();
    wr = rotation();
    ws = lossyScale();
  }
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  parent_ = parent;
  ++g_layoutClock;
  Object::TouchStructure();
  if (parent_) parent_->children_.push_back(this);
  if (worldPositionStays) {
    Vector3 ps = parent_ ? parent_->lossyScale() : Vector3(1);
    // Finds the local scale that keeps the world scale: 2 under a parent of 4 becomes 0.5. Where
    // the parent's scale is 0, the world value is kept as the local one.
    auto safeDiv = [](float a, float b) { return b != 0 ? a / b : a; };
    localScale_ = {safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)};
    SetPosition(wp);
    SetRotation(wr);
  }
  Touch();
  if (parent_) gameObject()->scene_ = parent_->gameObject()->scene_;
  const bool isActive = gameObject()->activeInHierarchy();
  // The object's own flag is untouched, but moving under an inactive parent, or out from one, can
  // change its effective state; World is told only if it did.
  if (wasActive != isActive) World::Get().OnHierarchyActivityChanged(gameObject(), isActive);
}

Transform* Transform::GetChild(int i) const {
  return i >= 0 && i < int(children_.size()) ? children_[size_t(i)] : nullptr;
}

// Follows child names split at '/'; an empty path gives this transform. Each step takes the first
// match not being destroyed and never goes back: with two children named Body, a Wheel under the
// second is not found.
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_) {
      if (!c->gameObject()->IsDestroying() && c->gameObject()->name == part) {
        next = c;
        break;
      }
    }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<Transform*>(cur);
}

bool Transform::IsChildOf(const Transform* t) const {
  for (const Transform* p = this; p; p = p->parent_)
    if (p == t) return true;
  return false;
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto& s = parent_->children_;
  return int(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int i) {
  if (!parent_) return;
  auto& s = parent_->children_;
  Object::TouchStructure();
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
  // The index counts after the removal: moving A to 1 in A, B, C gives B, A, C. Clamping also lets
  // SetAsLastSibling pass a huge number.
  i = std::clamp(i, 0, int(s.size()));
  s.insert(s.begin() + i, this);
}
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

void Transform::DetachChildren() {
  // A copy, as SetParent erases from children_ during the loop.
  auto kids = children_;
  for (Transform* c : kids) c->SetParent(nullptr, true);
}

}  // namespace eng
