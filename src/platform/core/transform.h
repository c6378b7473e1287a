#pragma once
// Position, rotation and scale in a parent hierarchy.
// Frame: x right, y up, z forward; a positive rotation about up turns forward
// towards right. Euler angles are degrees, applied z, then x, then y.
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/math/mathf.h"

namespace eng {

enum class Space { World, Self };

class Transform final : public Component {
 public:
  // Local pose.
  const Vector3& localPosition() const { return localPosition_; }
  const Quaternion& localRotation() const { return localRotation_; }
  const Vector3& localScale() const { return localScale_; }
  void SetLocalPosition(const Vector3& p);
  void SetLocalRotation(const Quaternion& q);
  void SetLocalScale(const Vector3& s);
  void SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q);
  Vector3 localEulerAngles() const;
  void SetLocalEulerAngles(const Vector3& e);

  // World pose.
  Vector3 position() const;
  Quaternion rotation() const;
  Vector3 lossyScale() const;
  void SetPosition(const Vector3& p);
  void SetRotation(const Quaternion& q);
  void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
  Vector3 eulerAngles() const;
  void SetEulerAngles(const Vector3& e);

  Vector3 forward() const;
  Vector3 right() const;
  Vector3 up() const;

  Vector3 TransformPoint(const Vector3& p) const;
  Vector3 InverseTransformPoint(const Vector3& p) const;
  Vector3 TransformDirection(const Vector3& d) const;  // rotation only
  Vector3 InverseTransformDirection(const Vector3& d) const;
  Vector3 TransformVector(const Vector3& v) const;  // rotation and scale
  Vector3 InverseTransformVector(const Vector3& v) const;
  Matrix4x4 localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const;

  void Translate(const Vector3& d, Space space = Space::Self);
  void Rotate(const Vector3& euler, Space space = Space::Self);
  void Rotate(const Vector3& axis, float angle, Space space = Space::Self);
  void RotateAround(const Vector3& point, const Vector3& axis, float angle);
  void LookAt(const Vector3& target, const Vector3& worldUp = Vector3(0, 1, 0));
  void LookAt(const Transform& target, const Vector3& worldUp = Vector3(0, 1, 0));

  // Hierarchy.
  Transform* parent() const { return parent_; }
  Transform* root() const;
  // Keeps the world pose when worldPositionStays, else keeps the local pose.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return int(children_.size()); }
  Transform* GetChild(int i) const;
  const std::vector<Transform*>& children() const { return children_; }
  // "a/b/c" below this transform, inactive children included; null if absent.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform* t) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int i);
  void SetAsLastSibling();
  void SetAsFirstSibling();
  void DetachChildren();

  // Bumped on every change of this transform or an ancestor, so caches
  // (physics bodies) can tell that code moved them.
  uint64_t version() const;
  // While tracking is on (the physics world turns it on), every transform
  // changed by code is queued once; TakeChanged hands the queue over and
  // empties it, so a consumer visits only what moved.
  static void TrackChanges(bool on);
  static void TakeChanged(std::vector<Ref<Transform>>& out);
  // Bumped whenever any transform changes parent or scale, so a cache of
  // what lies above a transform (the body a collider moves with) or of the
  // size of what it carries (a body's mass) knows when to look again.
  static uint64_t layoutVersion();
  bool hasChanged = false;

 private:
  friend class GameObject;
  friend class World;
  void Touch();
  // The world pose is cached and recomputed on the first read after this
  // transform or an ancestor changed. A dirty transform's descendants are
  // all dirty too, so marking stops at the first that already is.
  void MarkWorldDirty();
  void UpdateWorld() const;
  Vector3 localPosition_{0, 0, 0};
  Quaternion localRotation_{1, 0, 0, 0};
  Vector3 localScale_{1, 1, 1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  uint64_t version_ = 0;
  bool queued_ = false;
  mutable bool worldDirty_ = true;
  mutable Vector3 worldPosition_{0, 0, 0};
  mutable Quaternion worldRotation_{1, 0, 0, 0};
  mutable Vector3 worldScale_{1, 1, 1};  // lossy: the product of the scales
  mutable glm::mat3 worldLinear_{1.0f};  // rotation and scale of the whole chain
};

}  // namespace eng
