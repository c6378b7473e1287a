/*
 * Sorts spheres into distance bands and checks whether a camera sees them, keeping the last result
 * per sphere so that Evaluate can report differences through the callback. GetDistance and
 * IsVisible only read those stored results, so they are as fresh as the last Evaluate.
 */
#include "platform/render/culling_group.h"

#include "platform/core/transform.h"
#include "platform/render/camera.h"

namespace eng {

void CullingGroup::SetBoundingSpheres(std::vector<BoundingSphere> spheres) {
  spheres_ = std::move(spheres);
  count_ = int(spheres_.size());
  evaluated_ = false;
}

int CullingGroup::BandOf(float d) const {
  for (size_t i = 0; i < distances_.size(); ++i)
    if (d < distances_[i]) return int(i);
  return int(distances_.size());
}

void CullingGroup::Evaluate() {
  // The count may be set above the number of spheres held, so the smaller one bounds the loop.
  const int n = std::min(count_, int(spheres_.size()));
  bands_.resize(size_t(n), 0);
  visible_.resize(size_t(n), 0);
  Transform* ref = reference_.get();
  Camera* cam = targetCamera.get();
  for (int i = 0; i < n; ++i) {
    const BoundingSphere& s = spheres_[size_t(i)];
    // Distance is to the sphere's surface, and zero inside it: centre 12 away with radius 5 gives
    // 7. Without a reference point every sphere counts as distance 0.
    const float d = ref ? Mathf::Max(0.0f, Vec3::Distance(ref->position(), s.position) - s.radius) : 0;
    const int band = BandOf(d);
    bool seen = false;
    if (cam) {
      const Vector3 v = cam->WorldToViewportPoint(s.position);
      seen = v.z > -s.radius && v.x > -0.1f && v.x < 1.1f && v.y > -0.1f && v.y < 1.1f;
    }
    const int before = bands_[size_t(i)];
    const bool wasSeen = visible_[size_t(i)];
    bands_[size_t(i)] = band;
    visible_[size_t(i)] = seen;
    if ((!evaluated_ || before != band || wasSeen != seen) && onStateChanged)
      onStateChanged({i, seen, wasSeen, band, evaluated_ ? before : band});
  }
  evaluated_ = true;
}

int CullingGroup::GetDistance(int i) const { return i >= 0 && size_t(i) < bands_.size() ? bands_[size_t(i)] : 0; }
bool CullingGroup::IsVisible(int i) const { return i >= 0 && size_t(i) < visible_.size() && visible_[size_t(i)]; }

void CullingGroup::Dispose() {
  onStateChanged = nullptr;
  spheres_.clear();
  bands_.clear();
  visible_.clear();
  count_ = 0;
}

}  // namespace eng
