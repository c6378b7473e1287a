/*
 * Each physics step rebuilds the camera's pose from the target: a smoothed heading gives the
 * place, then come the aim, a dip when the car jumps, and last the player's orbit with the
 * obstacle check. The order counts, since aiming needs the new place and the obstacle check needs
 * the orbited one. Fixed and move-car views return before all this. The three static steps keep no
 * state of their own; what must last between steps is passed in by reference, so another camera
 * can use them with its own fields.
 */
#include "player_car/camera_follow.h"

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
#include "player_car/move_camera_button.h"
#include "shell/core/keys.h"
#include "shell/core/show.h"
#include "shell/main_game_manager.h"
#include "vehicle/vehicle_controller.h"

namespace offroad {

using namespace eng;

ENG_REGISTER_COMPONENT(CameraFollow);
ENG_STATIC_RESET([] { CameraFollow::obj = nullptr; });
namespace {

float HorizontalAngle(Vector3 a, Vector3 b) {
  a.y = 0;
  b.y = 0;
  // A vector pointing straight up or down has no horizontal direction, so the angle is taken as 0.
  if (Vec3::SqrMagnitude(a) < 1e-10f || Vec3::SqrMagnitude(b) < 1e-10f) return 0;
  return Vec3::Angle(a, b);
}
}  // namespace

// ---------------------------------------------------------------- CameraFollow

void CameraFollow::Awake() {
  obj = this;
  thisCam = GetComponent<Camera>();
  if (thisCam) originalFieldOfView = thisCam->fieldOfView;
  if (target) targetRigid = target->GetComponentInParent<Rigidbody>();
}

VehicleController* CameraFollow::Car() const {
  // The target's own car comes first; the camera's parents are asked only if the target is missing
  // or belongs to no car.
  if (target)
    if (VehicleController* v = target->GetComponentInParent<VehicleController>()) return v;
  return GetComponentInParent<VehicleController>();
}

bool CameraFollow::Reversing(const VehicleController* car) {
  if (!car) return false;
  const int gear = car->transmission.gear;
  return (car->forwardVelocity < -3 && gear < 1) || (gear < 0 && car->input.vertical == -1);
}

void CameraFollow::FixedUpdate() {
  Transform* t = transform();
  Transform* tgt = target;
  if (!tgt) return;
  const float dt = float(Time::deltaTime);
  const Vector3 up(0, 1, 0);
  // The place is fixed but the camera still turns to follow the target.
  if (dontMove) {
    t->SetPosition(cameraPositionWhenDontMove);
    t->LookAt(*tgt);
    return;
  }
  // An active camera takes over the singleton from one that is gone or inactive, as after a change
  // of car.
  if (!obj || !obj->gameObject()->activeInHierarchy()) obj = this;
  const Vector3 tp = tgt->position();
  if (resetMode) {
    // With the default distance 6 and height 2.5 this is 8.4 behind and 18.75 above, using the raw
    // heading and ignoring the player's orbit.
    t->SetPosition(tp - tgt->forward() * (1.4f * distance) + up * (7.5f * height));
    t->LookAt(*tgt);
    return;
  }
  // After each enable the heading snaps to the car's, so the view does not swing round from an old
  // direction.
  if (firstFrame) {
    targetForward = tgt->forward();
    firstFrame = false;
  } else {
    targetForward =
        Vec3::SmoothDamp(targetForward, tgt->forward(), targetForwardVelocity, smoothing, Mathf::Infinity, dt);
  }
  // Half a second of reversing turns the view, which keeps brief rollbacks from flipping it. The
  // cap at 1 means that even after a long reverse it turns back about half a second after
  // reversing ends.
  timerForReverse = std::clamp(timerForReverse + (Reversing(Car()) ? dt : -dt), 0.0f, 1.0f);
  const bool reverseView = timerForReverse > 0.5f;
  if (reverseView)
    t->SetPosition(tp + targetForward * distance + up * height + up * std::max(0.0f, -targetForward.y * distance));
  else
    PlaceBehind(t, *tgt, targetForward, distance, height, diffForHeightLerp, diffForDistanceLerp, angle, dt);
  Aim(t, *tgt, targetForward, distance, targetUpOffset, targetForwardOffset, angle, angleFollowStrength, dt);

  const float vy = targetRigid ? tgt->InverseTransformDirection(targetRigid->velocity()).y : 0.0f;
  currentVelocityY = vy;
  // The reference speed is sampled about every quarter second, so the test below sees a sudden
  // rise and not a steady climb.
  if (delayForVelocityY < 0.25f) {
    delayForVelocityY += dt;
  } else {
    beforeDelayVelocityY = vy;
    delayForVelocityY = 0;
  }
  // A jump from 0 to 2 passes the 0.75 test, and the offset heads for 2 at up to 7.5 a second.
  // Once a new sample catches up, it sinks back at 2.5 a second.
  if (currentVelocityY - beforeDelayVelocityY >= 0.75f)
    yChangeByVelocity =
        Mathf::MoveTowards(yChangeByVelocity, std::clamp(vy, 0.0f, 3.0f), std::clamp(dt * 7.5f, 0.0f, 1.0f));
  else
    yChangeByVelocity = Mathf::MoveTowards(yChangeByVelocity, 0, std::clamp(dt * 2.5f, 0.0f, 1.0f));
  // Lowered after the aim, so the pitch does not make up for the dip and the car seems to leap; an
  // offset of 2 lowers the camera by 0.8.
  t->SetLocalPosition(t->localPosition() - Vector3(0, yChangeByVelocity / 2.5f, 0));

  // A drag of 30 adds 2 degrees. The sum is kept because the place is rebuilt each step and the
  // whole orbit must be applied again.
  if (MoveCameraButton::existTouch) mouseX += MoveCameraButton::touchDeltaPosition.x / 15;
  OrbitAndClear(t, tp, mouseX, !reverseView, distance, layerMaskRaycast, thisCam.get(), originalFieldOfView);
}

void CameraFollow::PlaceBehind(Transform* t, const Transform& tgt, const Vector3& heading, float distance, float height,
                               float& diffForHeightLerp, float& diffForDistanceLerp, float& angle, float dt) {
  const Vector3 up(0, 1, 0), tp = tgt.position();
  // How far the nose rises or falls over the camera distance. At distance 6, a heading y of 0.2
  // gives 1.2: the height heads for 1.2 extra and the distance for 1.2 / 3.8, about 0.32. At -0.2
  // the extras are only 0.24 and 0.03.
  const float diff = heading.y * distance;
  const float rate = std::clamp(dt * (diff < 0 ? 5.0f : 10.0f), 0.0f, 1.0f);
  diffForHeightLerp = Mathf::MoveTowards(diffForHeightLerp, diff < 0 ? diff / 5 : diff, rate);
  diffForDistanceLerp =
      Mathf::MoveTowards(diffForDistanceLerp, diff < 0 ? diff / -35 : diff / std::max(1.0f, 5 - diff), rate);
  // Measured from the place of the previous step, before the camera is moved.
  const float a = HorizontalAngle(tp - t->position(), tgt.forward());
  float heightScale = 1;
  // For a camera far off the car's heading, the extra distance shrinks and the extra height grows:
  // at 90 degrees by factors of 0.8 and 1.2.
  if (a > 70) {
    diffForDistanceLerp *= 1 - std::min(0.9f, (a - 70) * 0.01f);
    heightScale = 1 + std::min(1.0f, (a - 70) * 0.01f);
  }
  const Vector3 pos =
      tp - heading * (distance + diffForDistanceLerp) + up * height + up * std::fabs(diffForHeightLerp) * heightScale;
  t->SetPosition(pos);
  Vector3 fwd = tgt.forward(), to = tp - pos;
  fwd.y = 0;
  to.y = 0;
  angle = Vec3::SqrMagnitude(fwd) > 1e-10f && Vec3::SqrMagnitude(to) > 1e-10f ? Vec3::SignedAngle(fwd, to, up) : 0;
}

void CameraFollow::Aim(Transform* t, const Transform& tgt, const Vector3& heading, float distance, float targetUpOffset,
                       float targetForwardOffset, float angle, float angleFollowStrength, float dt) {
  const Vector3 up(0, 1, 0);
  t->LookAt(tgt.position() + up * targetUpOffset + tgt.forward() * targetForwardOffset);
  t->Rotate(up, -(angle * angleFollowStrength), Space::World);
  const float diff = heading.y * distance;
  // Downhill counts ten times as much: at 1.2 down, p is 12, and a step of 0.02 s takes 3.6
  // degrees off the pitch, against 0.36 uphill. LookAt resets the pitch on every call, so this
  // does not build up.
  const float p = diff < 0 ? -10 * diff : diff;
  Vector3 e = t->localEulerAngles();
  e.x = Mathf::Lerp(e.x, e.x - 2 * p, std::clamp(dt * 7.5f, 0.0f, 1.0f));
  t->SetLocalEulerAngles(e);
}

void CameraFollow::OrbitAndClear(Transform* t, const Vector3& tp, float mouseX, bool orbit, float distance,
                                 const LayerMask& mask, Camera* cam, float originalFieldOfView) {
  const Vector3 up(0, 1, 0);
  if (orbit && mouseX != 0) t->RotateAround(tp, up, mouseX);
  RaycastHit hit;
  Vector3 dir = t->position() - tp;
  const float len = Vec3::Magnitude(dir);
  // A camera sitting on the target has no direction to cast along, and dividing by its length
  // would fail.
  if (len <= 1e-5f) return;
  dir = dir / len;
  // Cast from the target outwards, so the first obstacle met is the one nearest the car. The
  // camera comes in to that distance but keeps its height, and must then be aimed again.
  if (Physics::SphereCast(tp, 0.5f, dir, hit, distance, mask.value, QueryTriggerInteraction::Ignore)) {
    const float keepY = t->position().y;
    Vector3 pos = tp + dir * hit.distance;
    pos.y = keepY;
    t->SetPosition(pos);
    t->LookAt(tp);
  } else if (cam) {
    cam->fieldOfView = originalFieldOfView;
  }
}

}  // namespace offroad
