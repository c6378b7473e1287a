/*
 * Films the car from outside with two kinds of shot: a fast chase from behind and a slower one
 * from a chosen spot around the car. Each Update smooths speed, angle and distance, decides
 * whether to cut, then eases position, field of view and rotation toward the current shot. A cut
 * moves the camera at once, while the easing after it runs every frame. CheckByRay and IfSee judge
 * whether a spot still shows the car, and GetPositionForSlowCamera sets the modes that the later
 * easing reads.
 */
#include "player_car/cinematic_camera.h"

#include <cmath>

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/math/random.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "player_car/move_camera_button.h"
#include "vehicle/vehicle_controller.h"

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(CinematicCamera);

namespace {

const Vector3 kUp(0, 1, 0);

Vector3 Flat(const Vector3& v) { return Vector3(v.x, 0, v.z); }

}  // namespace

void CinematicCamera::Awake() {
  // It films from the world, not from the car; the camera changer still
  // destroys it with the car.
  transform()->SetParent(nullptr, true);
  // The car's body is taken from vc here; while car is empty, Update does nothing.
  if (vc) {
    car = vc->GetComponent<Rigidbody>();
    if (!vc->Colliders.empty() && vc->Colliders[0]) carCollider = vc->Colliders[0]->GetComponent<Collider>();
  }
  if (!GetComponent<BoxCollider>()) {
    BoxCollider* box = gameObject()->AddComponent<BoxCollider>();
    // contactBoxSize is half an edge, hence the doubling.
    box->SetSize(Vector3(contactBoxSize * 2));
  }
  if (!GetComponent<Rigidbody>()) gameObject()->AddComponent<Rigidbody>()->SetIsKinematic(true);
  thisCamera = GetComponent<Camera>();
}

void CinematicCamera::OnEnable() {
  // Back on, both waits have run out.
  timer = lastTimer + 5;
  // Five exceeds both waits tested in Update, 3 for timer and 2 for timerForSlow, so a cut can
  // come in the first frame.
  timerForSlow = lasttimerForSlow + 5;
}

// True means the view is blocked. A sphere is cast toward the car from 10 units beyond p, so
// things just behind the spot count too. Hitting nothing, or the car first, means clear. The
// camera's own layer is masked out so that its box cannot block the cast.
bool CinematicCamera::CheckByRay(const Vector3& p) const {
  Rigidbody* body = car;
  if (!body) return false;
  const Vector3 carPos = body->transform()->position();
  const Vector3 dir = Vec3::Normalized(p - carPos);
  const Vector3 from = p + dir * 10.0f;
  const Vector3 towards = Vec3::Normalized(carPos + kUp * 0.7f - from);
  RaycastHit hit;
  const int32_t mask = ~(1 << gameObject()->layer());
  if (!Physics::SphereCast(from, 0.7f, towards, hit, Vec3::Distance(p, carPos) + 9.0f, mask)) return false;
  return hit.rigidbody.get() != body;
}

// Tests the collider's bounds against the main camera's frustum only; walls in between are
// CheckByRay's part. A missing collider or camera counts as not seen.
bool CinematicCamera::IfSee(Collider* c) {
  Camera* cam = Camera::main();
  return c && cam && cam->IsBoxInFrustum(c->bounds());
}

// Needs a car; Update returns before reaching here without one. Besides returning a spot, it sets
// heightTarget, forwardSignMode and randomMagnitudeByYMode for the shot.
Vector3 CinematicCamera::GetPositionForSlowCamera() {
  int y = Random::Range(0, 3);
  // One redraw makes a repeat less likely but does not rule it out.
  if (y == randomMagnitudeByYMode) y = Random::Range(0, 3);
  randomMagnitudeByYMode = y;
  int sign = Random::Range(0, 2) == 0 ? -1 : 1;
  if (sign == forwardSignMode) sign = 1;
  forwardSignMode = sign;
  float side = angleVelDirDifference < 0 ? 1.0f : -1.0f;
  const int h = Random::Range(3, 8);
  heightTarget = Mathf::Clamp(1.5f * float(h), 3.0f, 8.0f);
  // The faster the car, the further ahead the spot. At a smoothed speed of 12 the mode becomes -3
  // and side doubles, so the first candidate is 15 units ahead and 10 to the side. With mode 1 it
  // is 5 behind and 5 to the side.
  if (forwardSignMode == -1) {
    forwardSignMode = -int(Mathf::Clamp(0.3f * magnitudeLerped, 1.0f, 5.0f));
    randomMagnitudeByYMode = 0;
    side *= float(int(Mathf::Clamp(0.2f * magnitudeLerped, 1.0f, 3.0f)));
  }
  Transform* ct = car->transform();
  const Vector3 carPos = ct->position();
  const Vector3 fwd = Vec3::Normalized(Flat(ct->forward()));
  const Vector3 right = Vec3::Normalized(ct->right());
  const float F = float(forwardSignMode), fh = float(h);
  const Vector3 base = carPos + kUp * fh;
  const Vector3 sides[4] = {base - fwd * (5 * F) + right * (5 * side), base + fwd * (5 * F) + right * (5 * side),
                            base - fwd * (5 * F) - right * (5 * side), base + fwd * (5 * F) - right * (5 * side)};
  // The first clear corner wins: the preferred one, its opposite along the car, then the same two
  // on the other side.
  for (const Vector3& p : sides)
    if (!CheckByRay(p)) return p;
  // All four corners are blocked: try straight behind and straight ahead, then both at half
  // height. The last spot is returned unchecked, so there is always an answer.
  randomMagnitudeByYMode = 2;
  if (Vector3 p = base - fwd * 7.0f; !CheckByRay(p)) {
    heightTarget = 1.1f * fh;
    return p;
  }
  if (Vector3 p = base + fwd * 7.0f; !CheckByRay(p)) {
    heightTarget = 1.1f * fh;
    return p;
  }
  heightTarget = 0.6f * fh;
  if (Vector3 p = carPos + kUp * (0.5f * fh) - fwd * 7.0f; !CheckByRay(p)) return p;
  return carPos + kUp * (0.5f * fh) + fwd * 7.0f;
}

void CinematicCamera::Update() {
  Rigidbody* body = car;
  if (!body) return;
  const float dt = Time::deltaTime;
  Transform* t = transform();
  Transform* ct = body->transform();
  const Vector3 v = body->velocity();
  const float speed = Vec3::Magnitude(v);
  const Vector3 vN = Vec3::Normalized(v);
  timer += dt;
  const Vector3 camFwd = Vec3::Normalized(t->forward());
  const Vector3 carFwd = Vec3::Normalized(ct->forward());
  const Vector3 carPos = ct->position();

  // Closes a share dt of the gap, 2 % in a 0.02 s frame. The clamp stops a long frame from
  // overshooting.
  magnitudeLerped += (speed - magnitudeLerped) * Mathf::Clamp01(dt);
  {
    const float a = Vec3::SignedAngle(camFwd, carFwd, kUp);
    // At a smoothed speed of 20 the factor is 0.2, so a 50 degree angle gives a target of 10.
    const float target = a * Mathf::Clamp(0.01f * magnitudeLerped, 0.1f, 0.3f);
    angleVelDirDifference += Mathf::DeltaAngle(angleVelDirDifference, target) * Mathf::Clamp01(2 * dt);
  }
  {
    const Vector3 d = Flat(carPos - t->position());
    distanceToCarHorizontal += (Vec3::Magnitude(d) - distanceToCarHorizontal) * Mathf::Clamp01(dt);
  }
  const float distance = Vec3::Distance(t->position(), carPos);
  const float maxPower = vc ? vc->engine.maxPower : 0.0f;
  const bool tap = MoveCameraButton::existClick;
  auto newSlowShot = [&] {
    t->SetPosition(GetPositionForSlowCamera());
    // Read after GetPositionForSlowCamera, which has just set the mode.
    const float k = forwardSignMode == 1 ? 0.7f : 0.3f;
    t->LookAt(carPos + Vector3(vN.x, 0, vN.z) * (k * speed));
  };

  // The chase needs a smoothed speed above 18 to 25, depending on engine power: a maxPower of 50
  // gives 20. Contact forces the slow branch.
  if (magnitudeLerped > Mathf::Clamp(0.4f * maxPower, 18.0f, 25.0f) && !inContact) {
    if ((!actionCamera || distance > 30) && timer > lastTimer + 3) {
      t->SetPosition(carPos + Vec3::Normalized(ct->up()) * 5.0f - carFwd * 7.0f);
      t->LookAt(carPos + Vector3(vN.x, 0, vN.z) * (1.5f * speed));
      actionCamera = true;
      lastTimer = timer;
    }
  } else {
    // This timer advances only in the slow branch, so time spent chasing does not count toward its
    // wait.
    timerForSlow += dt;
    const bool ahead = forwardSignMode == 1;
    const float m = ahead ? magnitudeLerped * 0.7f : magnitudeLerped;
    // At a smoothed speed of 10 the camera may fall 17 units back in mode 1 and 25 in the others.
    const float limit = (ahead ? 10.0f : 15.0f) + Mathf::Clamp(m, 0.0f, ahead ? 15.0f : 20.0f);
    const float vertical = std::fabs(t->position().y - carPos.y);
    if (actionCamera || distanceToCarHorizontal > limit || distance < 3 ||
        vertical > heightTarget + 2 + 0.3f * magnitudeLerped) {
      // Setting the mark 4 back makes the 3 second test below pass at once. A distance over 50
      // also skips the wait.
      if (inContact || tap) lastTimer = timer - 4;
      if (timer > lastTimer + 3 || distance > 50) {
        newSlowShot();
        actionCamera = false;
        lastTimer = timer;
        lasttimerForSlow = timerForSlow;
      }
    } else {
      if (inContact || tap) lasttimerForSlow = timerForSlow - 3;
      // The car is still in range, but the shot is dropped if it is blocked, out of frame, in
      // contact or tapped away.
      if (timerForSlow > lasttimerForSlow + 2 &&
          (CheckByRay(t->position()) || !IfSee(carCollider) || inContact || tap)) {
        newSlowShot();
        lastTimer = timer;
        lasttimerForSlow = timerForSlow;
      }
    }
  }

  const Vector3 pos = t->position();
  if (actionCamera) {
    const Vector3 target = carPos + kUp * 4.0f + Vector3(camFwd.x, 0, camFwd.z);
    // Catching up scales with speed: at 20 and a 0.02 s frame it covers 3.6 % of the gap.
    t->SetPosition(Vec3::Lerp(pos, target, Mathf::Clamp01(dt * speed * 0.09f)));
  } else {
    Vector3 push(0);
    // Near standstill the target backs away along the view: at distance 14 by 8 units, and never
    // by less than 3.
    if (magnitudeLerped <= 0.3f)
      push = -Vec3::Normalized(t->forward()) * Mathf::Clamp(2 * (Vec3::Distance(pos, carPos) - 10), 3.0f, 15.0f);
    // Sets how pitch moves the target's height. With camFwd.y at -0.3, mode 0 raises it by about
    // 3.1, mode 1 lowers it by 6.2 and mode 2 raises it by 0.3.
    const float yk = randomMagnitudeByYMode == 0 ? 1.0f : (randomMagnitudeByYMode == 1 ? -2.0f : 0.1f);
    const Vector3 target = Vector3(carPos.x, carPos.y + heightTarget, carPos.z) + push -
                           Vector3(camFwd.x, camFwd.y * yk, camFwd.z) * 10.3f;
    const float s = forwardSignMode == 1 ? 0.08f : 0.035f;
    t->SetPosition(Vec3::Lerp(pos, target, Mathf::Clamp01(dt * (Mathf::Clamp(magnitudeLerped, 0.0f, 13.75f) * s + 0.1f))));
  }

  // Slow shots zoom in with distance: 39 degrees at 20 units, and the 25 degree limit from 28 on.
  if (Camera* cam = thisCamera)
    cam->fieldOfView = actionCamera ? 74.0f : Mathf::Clamp(74 - 1.75f * distanceToCarHorizontal, 25.0f, 74.0f);

  // LookAt turns the camera at once, so the old rotation is kept first and the turn is then eased
  // from it.
  const Quaternion kept = t->rotation();
  const float w = actionCamera ? 2.0f : (forwardSignMode == 1 ? 0.7f : 0.45f);
  // Aims ahead of the car along its velocity: at speed 10 in mode 1, by 7 units.
  t->LookAt(carPos + kUp * 0.5f + Vector3(vN.x, 0.5f * vN.y, vN.z) * (speed * w));
  if (!actionCamera) t->Rotate(Vector3(0, angleVelDirDifference, 0), Space::Self);
  const Quaternion aimed = t->rotation();
  t->SetRotation(Quat::Slerp(kept, aimed, dt * (actionCamera ? 5.0f : 3.0f)));
}

}  // namespace offroad
