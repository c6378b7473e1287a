#pragma once
// Keeps the knock-over props cheap: only those near the reference point
// (this object) take part, and with `restoreObjects` a prop the car hit is
// put back standing once the reference point is far from it.
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class CullingGroup;
struct BoundingSphere;
struct CullingGroupEvent;
}  // namespace eng

namespace offroad {

class CollisionObject;

class CullingGroupForCollisionObjects : public eng::Behaviour {
 public:
  float searchDistance = 3;
  bool restoreObjects = false;
  int objectCount = 0;
  std::vector<eng::Ref<CollisionObject>> collisionObjects;

  CullingGroupForCollisionObjects();
  ~CullingGroupForCollisionObjects() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  eng::CullingGroup* cullGroup() { return cullGroup_.get(); }

  template <class V>
  void Visit(V& v) {
    v.field("searchDistance", searchDistance);
    v.field("restoreObjects", restoreObjects);
  }

 private:
  void Changed(const eng::CullingGroupEvent& e);
  std::unique_ptr<eng::CullingGroup> cullGroup_;
};

}  // namespace offroad
