#pragma once
// The shop's orbit camera round the previewed car: the chase camera's place
// behind the stand and its aim, turned by the player's drags, without the
// chase camera's reverse, move-car or jump views. On only in the preview.
#include "platform/core/component.h"
#include "platform/core/layers.h"
#include "platform/core/object.h"
#include "platform/math/mathf.h"

namespace eng {
class Camera;
class Transform;
}  // namespace eng

namespace offroad {

using eng::Vector3;

class CameraFollowInShop : public eng::Behaviour {
 public:
  eng::Ref<eng::Camera> thisCam;
  eng::Ref<eng::Transform> target;
  eng::LayerMask layerMaskRaycast;
  float distance = 6;
  float height = 2.5f;
  float targetUpOffset = 1.25f;
  float targetForwardOffset = 0;
  float smoothing = 0.2f;
  float angleFollowStrength = 0;
  float angle = 0;
  Vector3 targetForward{0, 0, 0};
  Vector3 targetForwardVelocity{0, 0, 0};
  float mouseX = 0;
  float originalFieldOfView = 60;
  float diffForHeightLerp = 0;
  float diffForDistanceLerp = 0;

  void Awake() override;
  void LateUpdate() override;

  template <class V>
  void Visit(V& v) {
    v.field("target", target);
    v.field("layerMaskRaycast", layerMaskRaycast);
    v.field("distance", distance);
    v.field("height", height);
    v.field("targetUpOffset", targetUpOffset);
    v.field("targetForwardOffset", targetForwardOffset);
    v.field("smoothing", smoothing);
    v.field("angleFollowStrength", angleFollowStrength);
  }
};

}  // namespace offroad
