#pragma once
// Culling groups: spheres sorted into distance bands from a reference point
// (and seen or not by a camera); a change of band or sight is reported to
// the owner. The owner evaluates its group once a frame.
#include <functional>
#include <vector>

#include "platform/core/object.h"
#include "platform/math/mathf.h"

namespace eng {

class Camera;
class Transform;

struct BoundingSphere {
  Vector3 position{0, 0, 0};
  float radius = 0;
};

struct CullingGroupEvent {
  int index = 0;
  bool isVisible = false, wasVisible = false;
  int currentDistance = 0, previousDistance = 0;  // band indices
};

class CullingGroup {
 public:
  Ref<Camera> targetCamera;
  std::function<void(const CullingGroupEvent&)> onStateChanged;

  void SetBoundingSpheres(std::vector<BoundingSphere> spheres);
  void SetBoundingSphereCount(int n) { count_ = n < 0 ? 0 : n; }
  // Band i holds what is nearer than distances[i] (and not in an earlier one);
  // beyond the last is one more band.
  void SetBoundingDistances(std::vector<float> distances) { distances_ = std::move(distances); }
  void SetDistanceReferencePoint(Transform* t) { reference_ = t; }
  std::vector<BoundingSphere>& spheres() { return spheres_; }

  // Sorts every sphere and reports those whose band or sight changed; the
  // first evaluation reports every sphere.
  void Evaluate();
  int GetDistance(int index) const;
  bool IsVisible(int index) const;
  void Dispose();

 private:
  int BandOf(float distance) const;
  std::vector<BoundingSphere> spheres_;
  std::vector<float> distances_;
  std::vector<int> bands_;
  std::vector<char> visible_;
  Ref<Transform> reference_;
  int count_ = 0;
  bool evaluated_ = false;
};

}  // namespace eng
