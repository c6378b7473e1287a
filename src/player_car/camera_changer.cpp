/*
 * Camera changes pass through two stages: requests and button presses alter an index or a static
 * flag, and Update then decides what is really switched on. The field shown_ records what the last
 * switch meant to show, so Update can notice when other code has turned cameras on or off.
 * ApplyVenueRules picks the outcome for the garage, the shop or the open world, and CheckIfInside
 * brings sound, toys and driver into line with the chosen camera. It has to run after the index
 * changes, since it reads currentCamera.
 */
#include "player_car/camera_changer.h"

#include "player_car/character_hands_controller.h"

#include <algorithm>
#include <cmath>

#include "missions/boxes_controller.h"
#include "ownership/garage_camera_trigger.h"
#include "ownership/interior_toys_contoller.h"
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
#include "shell/core/keys.h"
#include "shell/main_game_manager.h"
#include "shell/core/show.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/vehicle_camera.h"
#include "player_car/camera_follow.h"
#include "player_car/camera_onboard.h"

namespace offroad {

using namespace eng;

ENG_REGISTER_COMPONENT(CameraChanger);
// A request still pending at a reset would otherwise be carried out by the next changer to update.
ENG_STATIC_RESET([] {
  CameraChanger::obj = nullptr;
  CameraChanger::cameraFollowEnable = false;
  CameraChanger::cameraFollowDisable = false;
});
namespace {

constexpr const char* kMainCameraTag = "MainCamera";

void SetCameraEnabled(GameObject* go, bool on) {
  if (!go) return;
  if (Camera* c = go->GetComponent<Camera>()) c->SetEnabled(on);
}

}  // namespace

// ---------------------------------------------------------------- CameraChanger

int CameraChanger::StoredCamera() const {
  const int stored = keys::CurrentCamera.Get();
  // An empty list also gives 0, so a result of 0 does not promise that a camera exists there.
  return stored >= 0 && stored < int(vehicleCameras.size()) ? stored : 0;
}

void CameraChanger::Awake() {
  obj = this;
  vehicleController = GetComponentInParent<VehicleController>();
  if (!vehicleController)
    Log::Error(
        "None of the parents of camera changer contain VehicleController component. Make sure that the camera changer "
        "is amongst the children of VehicleController object.");
  // Cameras listed in the component's data win; the search by tag runs only for an empty list, and
  // includes inactive children.
  if (vehicleCameras.empty()) {
    for (Transform* t : gameObject()->GetComponentsInChildren<Transform>(true))
      if (t->gameObject() != gameObject() && t->gameObject()->CompareTag(cameraTag)) vehicleCameras.emplace_back(t->gameObject());
    if (vehicleCameras.empty())
      Log::Warning(
          "No cameras could be found with 'Camera' tag. Either add cameras manually or add them as children to the "
          "game object this script is attached to.");
  }
  // Equal indices mean no change is pending; it is the false value of initial that makes the first
  // active Update apply the venue rules.
  currentCamera = previousCamera = StoredCamera();
  DisableAllCameras();
  wasActive = vehicleController && vehicleController->active;
  if (CameraFollow* f = gameObject()->GetComponentInChildren<CameraFollow>(true)) cameraFollow = f->gameObject();
}

void CameraChanger::OnDestroy() {
  for (auto& c : vehicleCameras)
    if (c) Destroy(c.get());
  // Another car's changer may have taken the singleton since, and must keep it.
  if (obj.get() == this) obj = nullptr;
}

void CameraChanger::NextCamera() {
  if (vehicleCameras.empty()) return;
  ++currentCamera;
  // With three cameras, 2 becomes 3 and wraps to 0. Coming round to the first camera also drops
  // the orbit the player had dragged in the chase view.
  if (currentCamera >= int(vehicleCameras.size())) {
    currentCamera = 0;
    if (CameraFollow::obj) CameraFollow::obj->mouseX = 0;
  }
  // Stored at once, because Awake and the end of the interior setup both read the choice back from
  // here.
  keys::CurrentCamera.Set(currentCamera);
  static const char* const kNames[] = {"chase", "cabin", "cinematic"};
  Log::Info(std::string("camera ") + (currentCamera < 3 ? kNames[currentCamera] : std::to_string(currentCamera).c_str()));
}

void CameraChanger::DisableAllCameras() {
  for (auto& c : vehicleCameras) {
    if (!c) continue;
    c->SetActive(false);
    // The main tag is taken back along with the activity, so a hidden camera does not go on
    // answering to it.
    c->tag = cameraTag;
  }
  shown_ = Shown::None;
}

void CameraChanger::DisableAllCamerasExceptCurrent() {
  for (size_t i = 0; i < vehicleCameras.size(); ++i) {
    GameObject* c = vehicleCameras[i];
    if (!c) continue;
    const bool on = int(i) == currentCamera;
    // The object and its Camera component are switched separately; an active object with a
    // disabled component would draw nothing.
    c->SetActive(on);
    c->tag = on ? kMainCameraTag : cameraTag;
    SetCameraEnabled(c, on);
  }
  shown_ = Shown::Current;
}

void CameraChanger::CheckIfInside() {
  cis = nullptr;
  // The view counts as inside by the marker component on the chosen camera, not by its index. It
  // is the chosen camera that is tested, not the one showing, so the move-car view leaves the
  // answer unchanged.
  if (currentCamera >= 0 && currentCamera < int(vehicleCameras.size()) && vehicleCameras[size_t(currentCamera)])
    cis = vehicleCameras[size_t(currentCamera)]->GetComponent<CameraInsideVehicle>();
  insideVehicle = bool(cis);
  // The car's sound goes muffled in the cabin.
  if (VehicleController* car = GetComponentInParent<VehicleController>()) car->sound.insideVehicle = insideVehicle;
  // Toys hang at full size in the cabin; from outside they stay small
  // enough not to poke through the roof or the windows.
  if (InteriorToysContoller* toys = InteriorToysContoller::obj) {
    if (insideVehicle)
      toys->ResetToysScale();
    else
      toys->ShrinkToysScale();
  }
  // The cabin camera shows the driver's arms, every other view the driver.
  if (CharacterHandsController* driver = CharacterHandsController::obj) {
    if (insideVehicle)
      driver->EnableHands();
    else
      driver->EnableCharacter();
  }
}

void CameraChanger::CameraFollowEnable() {
  // This goes first because the follow camera may itself be in the list and would be switched off
  // again. It also sets shown_ to None, so Follow is recorded at the end.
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
    // The tag is given back before the chosen camera is shown: if the follow camera is the chosen
    // one, the next call makes it the main camera again.
    f->tag = cameraTag;
    if (CameraFollow* cf = f->GetComponent<CameraFollow>()) cf->resetMode = false;
  }
  DisableAllCamerasExceptCurrent();
  cameraFollowDisable = false;
}

int CameraChanger::ShownCameraCount() const {
  int n = 0;
  // Counts each camera's own active flag, so a car that is inactive as a whole does not lower the
  // number.
  for (auto& c : vehicleCameras) n += c && c->activeSelf();
  return n;
}

void CameraChanger::ApplyVenueRules() {
  MainGameManager* mgm = MainGameManager::obj;
  GarageCameraTrigger* garage = GarageCameraTrigger::obj;
  // The order of the tests matters: a car spawned in the garage hides its cameras even if the shop
  // is open, and the shop outranks a car merely standing in the garage. There only the cabin view
  // is applied, and any other choice leaves the cameras as they were.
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
  // Marked as done even in branches that switch nothing, so Update does not come back here until
  // the index changes, the car wakes or the cameras drift.
  initial = true;
  previousCamera = currentCamera;
}

void CameraChanger::Update() {
  VehicleController* car = vehicleController;
  const bool active = car && car->active;
  // Looked up here until found; only the camera at index 1 can be the onboard one.
  if (!camOnBoard && vehicleCameras.size() > 1 && vehicleCameras[1])
    camOnBoard = vehicleCameras[1]->GetComponent<CameraOnboard>();

  if (interiorSetup) {
    // The onboard camera's own flag serves as the latch: the entry steps run once, and while it is
    // set that camera's Update leaves its pose alone.
    if (camOnBoard && !camOnBoard->interiorSetup) {
      currentCamera = 1;
      camOnBoard->interiorSetup = true;
      Transform* t = camOnBoard->transform();
      // A zero vector is read as a pose not yet recorded, and the camera then stays where it is.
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
    // Entering the setup forced index 1 without storing it, so the player's earlier choice is
    // still there to restore.
    currentCamera = StoredCamera();
    camOnBoard->interiorSetup = false;
    DisableAllCamerasExceptCurrent();
    CheckIfInside();
  }

  if (!active) {
    // An inactive car keeps only a chosen cabin camera on. Requests and the change button wait
    // until it is active again.
    if (currentCamera != 1) DisableAllCameras();
    CheckIfInside();
    wasActive = active;
    return;
  }

  // If both requests are set, entering is handled now and leaving on the next Update, since each
  // handler clears only its own flag.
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
  // The C key counts only where the input setup defines no ChangeCamera axis.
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
  // In the move-car view the rules are held off: a camera change there alters the stored index,
  // and the new camera appears once the view is left. Otherwise a press that takes 0 to 1 leaves
  // previousCamera at 0, and the switch happens here in the same Update.
  if (shown_ != Shown::Follow && (currentCamera != previousCamera || !initial)) ApplyVenueRules();
  wasActive = active;
}

}  // namespace offroad
