#pragma once
// The car's third camera: a director that films the car from spots in the
// world. Fast, it cuts to an action shot behind and above the car and flies
// after it; slow, it picks a free spot around the car and glides after it.
// It cuts again on timers, when the car runs out of its limits, when the
// view is blocked or lost, when something touches the camera, and on a tap
// in the camera drag area.
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/mathf.h"

namespace eng {
class Camera;
class Collider;
class Rigidbody;
}  // namespace eng

namespace offroad {

class VehicleController;

class CinematicCamera : public eng::Behaviour {
 public:
  eng::Ref<eng::Rigidbody> car;
  eng::Ref<eng::Collider> carCollider;
  eng::Ref<VehicleController> vc;
  float angleVelDirDifference = 0;
  float distanceToCarHorizontal = 0;
  float magnitudeLerped = 0;
  bool actionCamera = false;
  float heightTarget = 0;
  float timer = 3;
  float lastTimer = 0;
  float timerForSlow = 1;
  float lasttimerForSlow = 0;
  bool inContact = false;
  eng::Ref<eng::Camera> thisCamera;
  int randomMagnitudeByYMode = 0;
  int forwardSignMode = 1;
  // Half the side of the box that takes the camera's contacts.
  float contactBoxSize = 0.5f;

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnCollisionStay(const eng::Collision&) override { inContact = true; }
  void OnCollisionExit(const eng::Collision&) override { inContact = false; }

  eng::Vector3 GetPositionForSlowCamera();
  // Whether something other than the car blocks the view from `p` to it.
  bool CheckByRay(const eng::Vector3& p) const;
  // Whether the collider's bounds lie at least partly in the active car
  // camera's view.
  static bool IfSee(eng::Collider* c);

  template <class V>
  void Visit(V& v) {
    v.field("vc", vc);
    v.field("contactBoxSize", contactBoxSize);
  }
};

}  // namespace offroad
