/*
 * Once a target is known, every frame runs the chase camera's three static steps in their fixed
 * order, with the smoothing state and orbit angle kept in this component. Orbiting is allowed at
 * all times, as there is no reverse view here to suspend it.
 */
#include "player_car/camera_follow_in_shop.h"

#include "platform/core/reflect_json.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "player_car/camera_follow.h"
#include "player_car/camera_follow_target_reference.h"
#include "player_car/move_camera_button.h"
#include "player_car/spawn_car.h"

namespace offroad {

using namespace eng;

ENG_REGISTER_COMPONENT(CameraFollowInShop);

void CameraFollowInShop::Awake() {
  thisCam = GetComponent<Camera>();
  if (thisCam) originalFieldOfView = thisCam->fieldOfView;
}

void CameraFollowInShop::LateUpdate() {
  if (!target) {
    // The stand's marker may appear later than this camera, so the search repeats each frame while
    // the shop is open; the view starts on the frame after it is found.
    if (SpawnCar::obj && SpawnCar::obj->inShop && CameraFollowTargetReference::obj)
      target = CameraFollowTargetReference::obj->transform();
    return;
  }
  Transform* t = transform();
  const float dt = float(Time::deltaTime);
  // Smoothed from a zero heading: the view swings in behind the stand.
  targetForward = Vec3::SmoothDamp(targetForward, target->forward(), targetForwardVelocity, smoothing, Mathf::Infinity, dt);
  CameraFollow::PlaceBehind(t, *target, targetForward, distance, height, diffForHeightLerp, diffForDistanceLerp, angle, dt);
  CameraFollow::Aim(t, *target, targetForward, distance, targetUpOffset, targetForwardOffset, angle, angleFollowStrength, dt);
  // Added before the orbit step so that a drag shows in the same frame.
  if (MoveCameraButton::existTouch) mouseX += MoveCameraButton::touchDeltaPosition.x / 15;
  CameraFollow::OrbitAndClear(t, target->position(), mouseX, true, distance, layerMaskRaycast, thisCam.get(),
                              originalFieldOfView);
}

}  // namespace offroad
