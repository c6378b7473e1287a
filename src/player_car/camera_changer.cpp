#include "player_car/camera_changer.h"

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
#include "shell/keys.h"
#include "shell/main_game_manager.h"
#include "shell/show.h"
#include "vehicle/vehicle_controller.h"

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(CameraInsideVehicle);
ENG_REGISTER_COMPONENT(CameraChanger);
ENG_REGISTER_COMPONENT(ChangeCameraButton);
ENG_REGISTER_COMPONENT(MoveCameraButton);
ENG_REGISTER_COMPONENT(CameraFollow);
ENG_REGISTER_COMPONENT(CameraOnboard);
ENG_STATIC_RESET([] {
  CameraChanger::obj = nullptr;
  CameraChanger::cameraFollowEnable = false;
  CameraChanger::cameraFollowDisable = false;
  MoveCameraButton::existTouch = false;
  MoveCameraButton::existClick = false;
  MoveCameraButton::touchDeltaPosition = Vector2(0, 0);
  CameraFollow::obj = nullptr;
});

namespace {

constexpr const char* kMainCameraTag = "MainCamera";

void SetCameraEnabled(GameObject* go, bool on) {
  if (!go) return;
  if (Camera* c = go->GetComponent<Camera>()) c->SetEnabled(on);
}

float HorizontalAngle(Vector3 a, Vector3 b) {
  a.y = 0;
  b.y = 0;
  if (Vec3::SqrMagnitude(a) < 1e-10f || Vec3::SqrMagnitude(b) < 1e-10f) return 0;
  return Vec3::Angle(a, b);
}

}  // namespace

// ---------------------------------------------------------------- CameraChanger

int CameraChanger::StoredCamera() const {
  const int stored = keys::CurrentCamera.Get();
  return stored >= 0 && stored < int(vehicleCameras.size()) ? stored : 0;
}

void CameraChanger::Awake() {
  obj = this;
  vehicleController = GetComponentInParent<VehicleController>();
  if (!vehicleController)
    Log::Error(
        "None of the parents of camera changer contain VehicleController component. Make sure that the camera changer "
        "is amongst the children of VehicleController object.");
  if (vehicleCameras.empty()) {
    for (Transform* t : gameObject()->GetComponentsInChildren<Transform>(true))
      if (t->gameObject() != gameObject() && t->gameObject()->CompareTag(cameraTag)) vehicleCameras.emplace_back(t->gameObject());
    if (vehicleCameras.empty())
      Log::Warning(
          "No cameras could be found with 'Camera' tag. Either add cameras manually or add them as children to the "
          "game object this script is attached to.");
  }
  currentCamera = previousCamera = StoredCamera();
  DisableAllCameras();
  wasActive = vehicleController && vehicleController->active;
  if (CameraFollow* f = gameObject()->GetComponentInChildren<CameraFollow>(true)) cameraFollow = f->gameObject();
}

void CameraChanger::OnDestroy() {
  for (auto& c : vehicleCameras)
    if (c) Destroy(c.get());
  if (obj.get() == this) obj = nullptr;
}

void CameraChanger::NextCamera() {
  if (vehicleCameras.empty()) return;
  ++currentCamera;
  if (currentCamera >= int(vehicleCameras.size())) {
    currentCamera = 0;
    if (CameraFollow::obj) CameraFollow::obj->mouseX = 0;
  }
  keys::CurrentCamera.Set(currentCamera);
  static const char* const kNames[] = {"chase", "cabin", "cinematic"};
  Log::Info(std::string("camera ") + (currentCamera < 3 ? kNames[currentCamera] : std::to_string(currentCamera).c_str()));
}

void CameraChanger::DisableAllCameras() {
  for (auto& c : vehicleCameras) {
    if (!c) continue;
    c->SetActive(false);
    c->tag = cameraTag;
  }
  shown_ = Shown::None;
}

void CameraChanger::DisableAllCamerasExceptCurrent() {
  for (size_t i = 0; i < vehicleCameras.size(); ++i) {
    GameObject* c = vehicleCameras[i];
    if (!c) continue;
    const bool on = int(i) == currentCamera;
    c->SetActive(on);
    c->tag = on ? kMainCameraTag : cameraTag;
    SetCameraEnabled(c, on);
  }
  shown_ = Shown::Current;
}

void CameraChanger::CheckIfInside() {
  cis = nullptr;
  if (currentCamera >= 0 && currentCamera < int(vehicleCameras.size()) && vehicleCameras[size_t(currentCamera)])
    cis = vehicleCameras[size_t(currentCamera)]->GetComponent<CameraInsideVehicle>();
  insideVehicle = bool(cis);
}

void CameraChanger::CameraFollowEnable() {
  DisableAllCameras();
  if (GameObject* f = cameraFollow) {
    f->SetActive(true);
    f->tag = kMainCameraTag;
    SetCameraEnabled(f, true);
    if (CameraFollow* cf = f->GetComponent<CameraFollow>()) cf->resetMode = true;
  }
  cameraFollowEnable = false;
  shown_ = Shown::Follow;
}

void CameraChanger::CameraFollowDisable() {
  if (GameObject* f = cameraFollow) {
    f->tag = cameraTag;
    if (CameraFollow* cf = f->GetComponent<CameraFollow>()) cf->resetMode = false;
  }
  DisableAllCamerasExceptCurrent();
  cameraFollowDisable = false;
}

int CameraChanger::ShownCameraCount() const {
  int n = 0;
  for (auto& c : vehicleCameras) n += c && c->activeSelf();
  return n;
}

void CameraChanger::ApplyVenueRules() {
  MainGameManager* mgm = MainGameManager::obj;
  GarageCameraTrigger* garage = GarageCameraTrigger::obj;
  if (!mgm) {
    DisableAllCamerasExceptCurrent();
    CheckIfInside();
  } else if (garage && garage->spawnedInGarage) {
    DisableAllCameras();
    CheckIfInside();
  } else if (IsShown(mgm->carShopPanel) || mgm->movingToShop) {
    // The shop's own camera is on.
  } else if (garage && garage->carInGarage) {
    if (currentCamera == 1) {
      DisableAllCamerasExceptCurrent();
      CheckIfInside();
    }
  } else {
    DisableAllCamerasExceptCurrent();
    CheckIfInside();
  }
  initial = true;
  previousCamera = currentCamera;
}

void CameraChanger::Update() {
  VehicleController* car = vehicleController;
  const bool active = car && car->active;
  if (!camOnBoard && vehicleCameras.size() > 1 && vehicleCameras[1])
    camOnBoard = vehicleCameras[1]->GetComponent<CameraOnboard>();

  if (interiorSetup) {
    if (camOnBoard && !camOnBoard->interiorSetup) {
      currentCamera = 1;
      camOnBoard->interiorSetup = true;
      Transform* t = camOnBoard->transform();
      if (car && Vec3::SqrMagnitude(camOnBoard->initialPosition) > 0)
        t->SetPosition(car->transform()->TransformPoint(camOnBoard->initialPosition));
      if (Vec3::SqrMagnitude(camOnBoard->initialLocalEuler) > 0) t->SetLocalEulerAngles(camOnBoard->initialLocalEuler);
      DisableAllCamerasExceptCurrent();
      CheckIfInside();
    }
    wasActive = active;
    return;
  }
  if (camOnBoard && camOnBoard->interiorSetup) {
    currentCamera = StoredCamera();
    camOnBoard->interiorSetup = false;
    DisableAllCamerasExceptCurrent();
    CheckIfInside();
  }

  if (!active) {
    if (currentCamera != 1) DisableAllCameras();
    CheckIfInside();
    wasActive = active;
    return;
  }

  if (cameraFollowEnable) {
    CameraFollowEnable();
    CheckIfInside();
  } else if (cameraFollowDisable) {
    CameraFollowDisable();
    CheckIfInside();
  }
  const bool haveAxis = [] {
    for (const std::string& a : Input::axisNames())
      if (a == "ChangeCamera") return true;
    return false;
  }();
  if (haveAxis ? Input::GetButtonDown("ChangeCamera") : Input::GetKeyDown(KeyCode::C)) {
    NextCamera();
    CheckIfInside();
  }

  // The vehicle changer switches every camera of a car it activates on, and
  // a car coming back to life shows none: apply the rules again then, so
  // exactly the chosen camera is shown.
  const bool drifted = (shown_ == Shown::Current && ShownCameraCount() != 1) ||
                       (shown_ == Shown::None && ShownCameraCount() != 0);
  if (drifted || (active && !wasActive)) initial = false;
  if (shown_ != Shown::Follow && (currentCamera != previousCamera || !initial)) ApplyVenueRules();
  wasActive = active;
}

// ---------------------------------------------------------------- ChangeCameraButton

void ChangeCameraButton::ChangeCamera() {
  if (CameraChanger::obj) CameraChanger::obj->NextCamera();
  SetIcon();
}

void ChangeCameraButton::SetIcon() {
  if (!buttonImage) return;
  const int stored = keys::CurrentCamera.Get();
  buttonImage->sprite = stored == 2 ? cinematicCameraIcon : stored == 1 ? interiorCameraIcon : cameraFollowIcon;
}

// ---------------------------------------------------------------- MoveCameraButton

void MoveCameraButton::OnDrag(const PointerEventData& e) {
  existTouch = true;
  touchDeltaPosition = e.delta;
}

void MoveCameraButton::OnEndDrag(const PointerEventData&) { existTouch = false; }

void MoveCameraButton::OnPointerClick(const PointerEventData&) { existClick = true; }

void MoveCameraButton::Update() {
  if (existTouch) {
    const Vector2 d = touchDeltaPosition - lastTouchDeltaPosition;
    if (d.x * d.x + d.y * d.y < 1e-10f && ++checkCount >= 6) {
      touchDeltaPosition = Vector2(0, 0);
      existTouch = false;
      checkCount = 0;
    }
  }
  lastTouchDeltaPosition = touchDeltaPosition;
}

// ---------------------------------------------------------------- CameraFollow

void CameraFollow::Awake() {
  obj = this;
  thisCam = GetComponent<Camera>();
  if (thisCam) originalFieldOfView = thisCam->fieldOfView;
  if (target) targetRigid = target->GetComponentInParent<Rigidbody>();
}

VehicleController* CameraFollow::Car() const {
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
  if (dontMove) {
    t->SetPosition(cameraPositionWhenDontMove);
    t->LookAt(*tgt);
    return;
  }
  if (!obj || !obj->gameObject()->activeInHierarchy()) obj = this;
  const Vector3 tp = tgt->position();
  if (resetMode) {
    t->SetPosition(tp - tgt->forward() * (1.4f * distance) + up * (7.5f * height));
    t->LookAt(*tgt);
    return;
  }
  if (firstFrame) {
    targetForward = tgt->forward();
    firstFrame = false;
  } else {
    targetForward = Vec3::SmoothDamp(targetForward, tgt->forward(), targetForwardVelocity, smoothing, Mathf::Infinity, dt);
  }
  timerForReverse = std::clamp(timerForReverse + (Reversing(Car()) ? dt : -dt), 0.0f, 1.0f);
  const bool reverseView = timerForReverse > 0.5f;
  const float diff = targetForward.y * distance;
  if (reverseView) {
    t->SetPosition(tp + targetForward * distance + up * height + up * std::max(0.0f, -targetForward.y * distance));
  } else {
    const float rate = std::clamp(dt * (diff < 0 ? 5.0f : 10.0f), 0.0f, 1.0f);
    diffForHeightLerp = Mathf::MoveTowards(diffForHeightLerp, diff < 0 ? diff / 5 : diff, rate);
    diffForDistanceLerp =
        Mathf::MoveTowards(diffForDistanceLerp, diff < 0 ? diff / -35 : diff / std::max(1.0f, 5 - diff), rate);
    const float a = HorizontalAngle(tp - t->position(), tgt->forward());
    float heightScale = 1;
    if (a > 70) {
      diffForDistanceLerp *= 1 - std::min(0.9f, (a - 70) * 0.01f);
      heightScale = 1 + std::min(1.0f, (a - 70) * 0.01f);
    }
    const Vector3 pos = tp - targetForward * (distance + diffForDistanceLerp) + up * height +
                        up * std::fabs(diffForHeightLerp) * heightScale;
    t->SetPosition(pos);
    Vector3 fwd = tgt->forward(), to = tp - pos;
    fwd.y = 0;
    to.y = 0;
    angle = Vec3::SqrMagnitude(fwd) > 1e-10f && Vec3::SqrMagnitude(to) > 1e-10f ? Vec3::SignedAngle(fwd, to, up) : 0;
  }
  t->LookAt(tp + up * targetUpOffset + tgt->forward() * targetForwardOffset);
  t->Rotate(up, -(angle * angleFollowStrength), Space::World);
  const float p = diff < 0 ? -10 * diff : diff;
  Vector3 e = t->localEulerAngles();
  e.x = Mathf::Lerp(e.x, e.x - 2 * p, std::clamp(dt * 7.5f, 0.0f, 1.0f));
  t->SetLocalEulerAngles(e);

  const float vy = targetRigid ? tgt->InverseTransformDirection(targetRigid->velocity()).y : 0.0f;
  currentVelocityY = vy;
  if (delayForVelocityY < 0.25f) {
    delayForVelocityY += dt;
  } else {
    beforeDelayVelocityY = vy;
    delayForVelocityY = 0;
  }
  if (currentVelocityY - beforeDelayVelocityY >= 0.75f)
    yChangeByVelocity = Mathf::MoveTowards(yChangeByVelocity, std::clamp(vy, 0.0f, 3.0f), std::clamp(dt * 7.5f, 0.0f, 1.0f));
  else
    yChangeByVelocity = Mathf::MoveTowards(yChangeByVelocity, 0, std::clamp(dt * 2.5f, 0.0f, 1.0f));
  t->SetLocalPosition(t->localPosition() - Vector3(0, yChangeByVelocity / 2.5f, 0));

  if (MoveCameraButton::existTouch) mouseX += MoveCameraButton::touchDeltaPosition.x / 15;
  if (!reverseView && mouseX != 0) t->RotateAround(tp, up, mouseX);

  RaycastHit hit;
  Vector3 dir = t->position() - tp;
  const float len = Vec3::Magnitude(dir);
  if (len > 1e-5f) {
    dir = dir / len;
    if (Physics::SphereCast(tp, 0.5f, dir, hit, distance, layerMaskRaycast.value, QueryTriggerInteraction::Ignore)) {
      const float keepY = t->position().y;
      Vector3 pos = tp + dir * hit.distance;
      pos.y = keepY;
      t->SetPosition(pos);
      t->LookAt(tp);
    } else if (thisCam) {
      thisCam->fieldOfView = originalFieldOfView;
    }
  }
}

// ---------------------------------------------------------------- CameraOnboard

void CameraOnboard::Awake() {
  vehicleController = GetComponentInParent<VehicleController>();
  if (vehicleController) initialPosition = vehicleController->transform()->InverseTransformPoint(transform()->position());
  initialLocalEuler = transform()->localEulerAngles();
  thisCam = GetComponent<Camera>();
  if (thisCam) initialFOV = thisCam->fieldOfView;
}

void CameraOnboard::Update() {
  if (interiorSetup) return;
  VehicleController* car = vehicleController;
  if (!car) return;
  Transform* t = transform();
  Transform* ct = car->transform();
  const float dt = float(Time::deltaTime);
  t->SetPosition(ct->TransformPoint(initialPosition));

  localAcceleration = ct->TransformDirection(car->acceleration);
  const float k = dt < 0.001f ? 19.999998f : 0.02f / std::min(dt, 1.0f);
  newPositionOffset = Vec3::SmoothDamp(prevAcceleration, localAcceleration, accelerationChangeVelocity, positionSmoothing,
                                       Mathf::Infinity, dt) /
                      100.0f * positionIntensity * k;
  positionOffset = Vec3::SmoothDamp(positionOffset, newPositionOffset, offsetChangeVelocity, positionSmoothing,
                                    Mathf::Infinity, dt);
  positionOffset.x *= 0.7f;
  positionOffset.y *= 0.3f;
  positionOffset = Vec3::ClampMagnitude(positionOffset, maxPositionOffsetMagnitude);
  t->SetPosition(t->position() - ct->rotation() * positionOffset);

  timerForReverse = std::clamp(timerForReverse + (CameraFollow::Reversing(car) ? dt : -dt), 0.0f, 1.0f);
  if (timerForReverse > 0.5f) {
    if (BoxesController::obj && BoxesController::obj->boxesActivated && needOtherPositionWithBoxes) {
      t->SetLocalPosition(cameraPositionReverseWithBoxes);
      t->SetLocalEulerAngles(Vector3(0, 180, 0));
    } else {
      t->SetLocalEulerAngles(cameraRotationReverse);
      t->SetLocalPosition(cameraPositionReverse);
    }
    mouseX = 0;
  } else {
    if (MoveCameraButton::existTouch && (MoveCameraButton::touchDeltaPosition.x != 0 || MoveCameraButton::touchDeltaPosition.y != 0))
      mouseX = std::clamp(mouseX + MoveCameraButton::touchDeltaPosition.x / 15, -35.0f, 35.0f);
    const float s = car->steering.angle;
    const float target = 1.5f * (s > 0 ? 1.0f : s < 0 ? -1.0f : 0.0f) * std::max(0.0f, std::fabs(s) - 10);
    lastYAngle = Mathf::MoveTowards(lastYAngle, target, std::clamp(dt * 2, 0.0f, 1.0f));
    Vector3 e = t->localEulerAngles();
    e.y = lastYAngle + mouseX;

    backPositionInParent = t->position() - 2.0f * t->forward();
    diffOfHeights = Mathf::MoveTowards(diffOfHeights, t->position().y - backPositionInParent.y, std::clamp(dt * 2.5f, 0.0f, 1.0f));
    const float d = diffOfHeights;
    Vector3 lp = t->localPosition();
    float fov = initialFOV;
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
