#pragma once
// The chase camera: behind and above the car, pulled round by the drag area.
#include "platform/core/component.h"
#include "platform/core/layers.h"
#include "platform/core/object.h"
#include "platform/math/mathf.h"
#include "vehicle/vehicle_common.h"

namespace eng {
class Camera;
class Rigidbody;
class Transform;
}  // namespace eng

namespace offroad {

class VehicleController;

class CameraFollow : public eng::Behaviour {
 public:
  static inline eng::Ref<CameraFollow> obj;

  eng::Ref<eng::Camera> thisCam;
  eng::Ref<eng::Transform> target;
  eng::LayerMask layerMaskRaycast;
  eng::Ref<eng::Rigidbody> targetRigid;
  float distance = 6;
  float height = 2.5f;
  float targetUpOffset = 1.25f;
  float targetForwardOffset = 0;
  float smoothing = 0.2f;
  float angleFollowStrength = 0;
  float angle = 0;
  Vector3 targetForward{0, 0, 1};
  Vector3 targetForwardVelocity{0, 0, 0};
  bool firstFrame = true;
  Vector3 initialPosition{0, 0, 0};
  float yChangeByVelocity = 0;
  float currentVelocityY = 0;
  float delayForVelocityY = 0;
  float beforeDelayVelocityY = 0;
  float mouseX = 0;
  float originalFieldOfView = 60;
  float timerForReverse = 0;
  float diffForHeightLerp = 0;
  float diffForDistanceLerp = 0;
  bool resetMode = false;
  bool dontMove = false;
  Vector3 cameraPositionWhenDontMove{0, 0, 0};

  void Awake() override;
  void OnEnable() override { firstFrame = true; }
  void FixedUpdate() override;
  void ResetMode(bool on) { resetMode = on; }
  // The car whose camera this is reversing: rolling back faster than 3 m/s
  // in neutral or reverse, or braking in reverse. No car is not reversing.
  static bool Reversing(const VehicleController* car);

  // The chase view's steps, shared with the shop's orbit camera: the place
  // behind the target along the smoothed heading, then the aim and pitch,
  // then the touch orbit and the obstacle check.
  static void PlaceBehind(eng::Transform* t, const eng::Transform& tgt, const Vector3& heading, float distance,
                          float height, float& diffForHeightLerp, float& diffForDistanceLerp, float& angle, float dt);
  static void Aim(eng::Transform* t, const eng::Transform& tgt, const Vector3& heading, float distance,
                  float targetUpOffset, float targetForwardOffset, float angle, float angleFollowStrength, float dt);
  static void OrbitAndClear(eng::Transform* t, const Vector3& tp, float mouseX, bool orbit, float distance,
                            const eng::LayerMask& mask, eng::Camera* cam, float originalFieldOfView);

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
    v.field("dontMove", dontMove);
    v.field("cameraPositionWhenDontMove", cameraPositionWhenDontMove);
  }

 private:
  VehicleController* Car() const;
};

}  // namespace offroad
