/*
 * Start gives each CollisionObject one bounding sphere at the same index in the culling group, and
 * switches the prop's component off. Update evaluates the group each frame, and its distance
 * changes arrive in Changed, which finds the prop by index. The two lists must therefore keep the
 * same order and length.
 */
#include "world/culling_group_for_collision_objects.h"

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/math/mathf.h"
#include "platform/render/camera.h"
#include "platform/render/culling_group.h"
#include "platform/render/mesh.h"
#include "platform/render/renderer.h"
#include "world/collision_object.h"

namespace offroad {

ENG_REGISTER_COMPONENT(CullingGroupForCollisionObjects);

CullingGroupForCollisionObjects::CullingGroupForCollisionObjects() = default;
CullingGroupForCollisionObjects::~CullingGroupForCollisionObjects() = default;

void CullingGroupForCollisionObjects::Start() {
  cullGroup_ = std::make_unique<eng::CullingGroup>();
  cullGroup_->targetCamera = eng::Camera::main();
  cullGroup_->SetDistanceReferencePoint(transform());
  // Two bands: index 0 reaches out to searchDistance, index 1 covers everything beyond it.
  cullGroup_->SetBoundingDistances({searchDistance, eng::Mathf::Infinity});
  collisionObjects.clear();
  std::vector<eng::BoundingSphere> bounds;
  for (CollisionObject* o : eng::FindObjectsOfType<CollisionObject>(true)) {
    collisionObjects.push_back(o);
    // Half a metre stands in for a prop without a renderer; otherwise the radius is half the width
    // along x.
    float r = 0.5f;
    if (eng::MeshRenderer* mr = o->thisRenderer.get()) r = mr->bounds().extents.x;
    bounds.push_back({o->transform()->position(), r});
    o->SetEnabled(false);
  }
  objectCount = int(collisionObjects.size());
  // The spheres stay where the props stood at Start, so a prop that rolled away is still judged by
  // its original place.
  cullGroup_->SetBoundingSpheres(std::move(bounds));
  // The callback holds a handle instead of `this`, so an event after this component has gone does
  // nothing.
  eng::Ref<CullingGroupForCollisionObjects> self(this);
  cullGroup_->onStateChanged = [self](const eng::CullingGroupEvent& e) {
    if (auto* s = self.get()) s->Changed(e);
  };
}

void CullingGroupForCollisionObjects::Changed(const eng::CullingGroupEvent& e) {
  if (e.index < 0 || size_t(e.index) >= collisionObjects.size()) return;
  CollisionObject* o = collisionObjects[size_t(e.index)].get();
  if (!o) return;
  if (e.currentDistance == 0) {
    if (!restoreObjects) o->SetEnabled(true);
  } else if (!restoreObjects) {
    // Out of range, the component is switched off in the plain mode; the restoring mode leaves it
    // alone and resets only props that were hit.
    o->SetEnabled(false);
  } else if (o->wasHit) {
    o->Restore();
  }
}

void CullingGroupForCollisionObjects::Update() {
  if (!cullGroup_) return;
  eng::Camera* cam = cullGroup_->targetCamera.get();
  if (!cam || !cam->gameObject()->activeInHierarchy()) cullGroup_->targetCamera = eng::Camera::main();
  cullGroup_->Evaluate();
}

void CullingGroupForCollisionObjects::OnDestroy() {
  if (cullGroup_) cullGroup_->Dispose();
  cullGroup_.reset();
}

}  // namespace offroad
