/*
 * Each frame the cabin camera starts again from its recorded place in the car, then is shifted by
 * the car's acceleration. After that it either jumps to a fixed reverse pose or takes its turn
 * from steering and drags and its tilt from the slope. Since the place is rebuilt first, the
 * slope's shifts do not add up from frame to frame.
 */
#include "player_car/camera_onboard.h"

#include <algorithm>
#include <cmath>

#include "missions/boxes_controller.h"
#include "ownership/garage_camera_trigger.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/ui/graphic.h"
#include "player_car/camera_follow.h"
#include "player_car/move_camera_button.h"
#include "shell/core/keys.h"
#include "shell/core/show.h"
#include "shell/main_game_manager.h"
#include "vehicle/vehicle_controller.h"

namespace offroad {

using namespace eng;

ENG_REGISTER_COMPONENT(CameraOnboard);

// ---------------------------------------------------------------- CameraOnboard

void CameraOnboard::Awake() {
  vehicleController = GetComponentInParent<VehicleController>();
  // Kept in the car's space, so the place can be found again whatever objects lie between car and
  // camera.
  if (vehicleController)
    initialPosition = vehicleController->transform()->InverseTransformPoint(transform()->position());
  initialLocalEuler = transform()->localEulerAngles();
  thisCam = GetComponent<Camera>();
  if (thisCam) initialFOV = thisCam->fieldOfView;
}

void CameraOnboard::Update() {
  // While the camera changer holds this flag, the pose is left to whoever is setting up the
  // interior.
  if (interiorSetup) return;
  VehicleController* car = vehicleController;
  if (!car) return;
  Transform* t = transform();
  Transform* ct = car->transform();
  const float dt = float(Time::deltaTime);
  t->SetPosition(ct->TransformPoint(initialPosition));

  localAcceleration = ct->TransformDirection(car->acceleration);
  // Scales the offset to a 0.02 s frame: 1 at that length, 2 at 0.01 s, and held near 20 below
  // 0.001 s, where the division would run away.
  const float k = dt < 0.001f ? 19.999998f : 0.02f / std::min(dt, 1.0f);
  newPositionOffset = Vec3::SmoothDamp(prevAcceleration, localAcceleration, accelerationChangeVelocity,
                                       positionSmoothing, Mathf::Infinity, dt) /
                      100.0f * positionIntensity * k;
  positionOffset =
      Vec3::SmoothDamp(positionOffset, newPositionOffset, offsetChangeVelocity, positionSmoothing, Mathf::Infinity, dt);
  // The reduced values are kept and smoothed again next frame, so sideways and above all vertical
  // sway die down faster than sway along the car.
  positionOffset.x *= 0.7f;
  positionOffset.y *= 0.3f;
  positionOffset = Vec3::ClampMagnitude(positionOffset, maxPositionOffsetMagnitude);
  t->SetPosition(t->position() - ct->rotation() * positionOffset);

  timerForReverse = std::clamp(timerForReverse + (CameraFollow::Reversing(car) ? dt : -dt), 0.0f, 1.0f);
  // The same half-second delay as in the chase view. Both reverse poses replace the place computed
  // above, sway included.
  if (timerForReverse > 0.5f) {
    if (BoxesController::obj && BoxesController::obj->boxesActivated && needOtherPositionWithBoxes) {
      t->SetLocalPosition(cameraPositionReverseWithBoxes);
      t->SetLocalEulerAngles(Vector3(0, 180, 0));
    } else {
      t->SetLocalEulerAngles(cameraRotationReverse);
      t->SetLocalPosition(cameraPositionReverse);
    }
    // Leaving reverse starts with no drag left over.
    mouseX = 0;
  } else {
    if (MoveCameraButton::existTouch &&
        (MoveCameraButton::touchDeltaPosition.x != 0 || MoveCameraButton::touchDeltaPosition.y != 0))
      mouseX = std::clamp(mouseX + MoveCameraButton::touchDeltaPosition.x / 15, -35.0f, 35.0f);
    const float s = car->steering.angle;
    // The first 10 degrees of steering do not turn the view: 20 gives a target of 15, -20 gives
    // -15. The view moves there by at most 2 degrees a second.
    const float target = 1.5f * (s > 0 ? 1.0f : s < 0 ? -1.0f : 0.0f) * std::max(0.0f, std::fabs(s) - 10);
    lastYAngle = Mathf::MoveTowards(lastYAngle, target, std::clamp(dt * 2, 0.0f, 1.0f));
    Vector3 e = t->localEulerAngles();
    e.y = lastYAngle + mouseX;

    // The height difference to a point 2 units behind the camera measures the slope it looks
    // along.
    backPositionInParent = t->position() - 2.0f * t->forward();
    diffOfHeights =
        Mathf::MoveTowards(diffOfHeights, t->position().y - backPositionInParent.y, std::clamp(dt * 2.5f, 0.0f, 1.0f));
    const float d = diffOfHeights;
    Vector3 lp = t->localPosition();
    float fov = initialFOV;
    // At d = -0.2 the camera drops 0.008, moves 0.05 forward and pitches by -3 degrees; at 0.2 it
    // rises 0.04, moves 0.067 forward and pitches by 0.7. Pitch and field of view start from their
    // recorded values, so they do not drift.
    if (d < 0) {
      lp.y -= std::min(std::fabs(d / 25), 0.025f);
      lp.z += std::min(std::fabs(d * 0.25f), 0.15f);
      fov = initialFOV + std::min(std::fabs(d / 5), 10.0f);
      e.x = initialLocalEuler.x - std::fabs(15 * d);
    } else {
      lp.y += std::clamp(d / 5, 0.0f, 0.075f);
      lp.z += std::clamp(d / 3, 0.0f, 0.15f);
      fov = initialFOV + std::clamp(5 * d, 0.0f, 10.0f);
      e.x = initialLocalEuler.x + std::fabs(3.5f * d);
    }
    t->SetLocalPosition(lp);
    t->SetLocalEulerAngles(e);
    if (thisCam) thisCam->fieldOfView = fov;
  }
  prevAcceleration = car->acceleration;
}

}  // namespace offroad
