/*
 * Switches between the car's cameras and the fixed garage camera while a vehicle is inside the
 * garage volume. The garage's garageOpened flag gates this: entry remembers the vehicle and dims
 * its lights, Update makes the camera switch, and exit undoes both. If the garage was also waiting
 * to close, exit shuts the door and resets the mission points involved. An active test drive
 * overrides each callback and clears the state. The static `obj` names the garage in use, and the
 * current car's camera changer is looked up again at each step because the car can be replaced.
 */
#include "missions/mission_garage_camera_trigger.h"

#include "missions/mission_destination.h"
#include "missions/mission_garage_entry_point.h"
#include "missions/mission_start_point.h"
#include "missions/missions_controller.h"
#include "missions/story.h"
#include "ownership/test_drive_controller.h"
#include "platform/anim/animator.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/render/renderer.h"
#include "player_car/camera_changer.h"
#include "player_car/game_ui_manager.h"
#include "player_car/spawn_car.h"
#include "shell/core/keys.h"
#include "shell/core/show.h"
#include "shell/main_game_manager.h"
#include "shell/sound_controller.h"
#include "vehicle/vehicle_controller.h"
#include "world/game_time.h"

namespace offroad {

ENG_REGISTER_COMPONENT(MissionGarageCameraTrigger);
ENG_STATIC_RESET([] { MissionGarageCameraTrigger::obj = nullptr; });

namespace {

bool IsVehicle(eng::Collider* c) { return c && c->gameObject()->tag == "Vehicle"; }

// Looks at the object's own flag only, so a camera under an inactive parent still counts as shown.
bool Shown(const eng::Ref<eng::GameObject>& go) { return go && go->activeSelf(); }

void ShowChild(eng::GameObject* parent, const char* name, bool shown) {
  if (eng::Transform* t = parent->transform()->Find(name)) t->gameObject()->SetActive(shown);
}

void SetButtonsShown(bool shown) {
  GameUIManager* ui = GameUIManager::obj.get();
  if (!ui) return;
  // Either button may be missing, and SetActive is called only when the state really changes.
  for (eng::GameObject* b : {ui->ChangeCameraButton.get(), ui->MoveCarButton.get()})
    if (b && b->activeSelf() != shown) b->SetActive(shown);
}

// Hides a mission point with its parts switched back on; true when it is
// the story finale's destination.
bool PutAway(eng::GameObject* point) {
  point->SetActive(false);
  bool finale = false;
  // The counterpart of switching a point's parts off on arrival: the object is hidden, but its
  // parts are enabled again, so the point works when it is next shown.
  for (auto& c : point->components()) {
    if (auto* r = dynamic_cast<eng::Renderer*>(c.get())) r->SetEnabled(true);
    if (auto* col = dynamic_cast<eng::Collider*>(c.get())) col->SetEnabled(true);
    if (auto* s = dynamic_cast<MissionStartPoint*>(c.get())) s->SetEnabled(true);
    if (auto* d = dynamic_cast<MissionDestination*>(c.get())) {
      d->SetEnabled(true);
      finale = d->missionId == story::kStoryFinale;
    }
  }
  ShowChild(point, "TutorialPanel6Trigger", true);
  ShowChild(point, "MapIndicator", true);
  return finale;
}

}  // namespace

void MissionGarageCameraTrigger::Awake() { obj = this; }
// With several garages the last one enabled wins, until UseGarage picks another.
void MissionGarageCameraTrigger::OnEnable() { obj = this; }

void MissionGarageCameraTrigger::UseGarage(const MissionGarageEntryPoint* entry) {
  // Returns early when the right garage is already selected, which spares the search through the
  // scene. If no volume belongs to the entry, the current choice stays.
  if (!entry || (obj && obj->missionGarageEntryPoint.get() == entry)) return;
  for (MissionGarageCameraTrigger* t : eng::FindObjectsOfType<MissionGarageCameraTrigger>(true))
    if (t->missionGarageEntryPoint.get() == entry) {
      obj = t;
      return;
    }
}

bool MissionGarageCameraTrigger::IsGarageCameraFlowActive() const {
  return missionGarageEntryPoint && missionGarageEntryPoint->garageOpened;
}

void MissionGarageCameraTrigger::EnableGarageCamera() {
  if (garageCamera) garageCamera->SetActive(true);
}

void MissionGarageCameraTrigger::DisableGarageCamera() {
  if (garageCamera) garageCamera->SetActive(false);
}

void MissionGarageCameraTrigger::RefreshCurrentVehicleCameraChanger() {
  SpawnCar* sc = SpawnCar::obj.get();
  // With no car the old changer is dropped, so cameras of a car that is gone are not switched.
  if (!sc || !sc->createdCar) {
    cameraChanger = nullptr;
    return;
  }
  // A car without a changer keeps the last one found.
  if (CameraChanger* c = sc->createdCar->GetComponentInChildren<CameraChanger>(true)) cameraChanger = c;
}

void MissionGarageCameraTrigger::RestoreCurrentVehicleCamera() {
  RefreshCurrentVehicleCameraChanger();
  if (cameraChanger) {
    cameraChanger->DisableAllCamerasExceptCurrent();
    cameraChanger->CheckIfInside();
  }
  // Runs even when no changer was found, so the garage camera does not stay on after the car has
  // left.
  DisableGarageCamera();
}

void MissionGarageCameraTrigger::DisableCurrentVehicleCameras() {
  RefreshCurrentVehicleCameraChanger();
  if (cameraChanger) cameraChanger->DisableAllCameras();
}

void MissionGarageCameraTrigger::ClearForTestDrive(bool onlyIfCameraActive) {
  enteredCollider = nullptr;
  carInGarage = false;
  dontNeedLights = false;
  // Update passes true and runs each frame, so the camera is switched off only while it is shown;
  // the trigger callbacks pass false and switch it off regardless.
  if (!onlyIfCameraActive || Shown(garageCamera)) DisableGarageCamera();
}

void MissionGarageCameraTrigger::OnTriggerEnter(eng::Collider* other) {
  if (!IsVehicle(other)) return;
  if (TestDriveController::IsTestDriveActive()) return ClearForTestDrive(false);
  // Comes before the flow test, because the tutorial does not depend on the garage being open.
  TryShowPoliceUfoAgentTutorial();
  if (!IsGarageCameraFlowActive()) return;
  enteredCollider = other;
  RefreshCurrentVehicleCameraChanger();
  // Set together with turning both beams off; OnTriggerExit clears it and may bring the lights
  // back.
  dontNeedLights = true;
  if (VehicleController* vc = SpawnCar::obj ? SpawnCar::obj->vc.get() : nullptr) {
    vc->input.lowBeamLights = false;
    vc->input.fullBeamLights = false;
  }
  SetButtonsShown(false);
}

void MissionGarageCameraTrigger::OnTriggerStay(eng::Collider* other) {
  if (!IsVehicle(other)) return;
  if (TestDriveController::IsTestDriveActive()) return ClearForTestDrive(false);
  if (!IsGarageCameraFlowActive()) {
    enteredCollider = nullptr;
    // The flow can end while the car is still inside, so the visit is forgotten here and not only
    // on exit.
    carInGarage = false;
  } else if (!enteredCollider) {
    // Catches a car that was already inside when the garage opened: its entry was ignored then, so
    // the visit starts here instead.
    enteredCollider = other;
    carInGarage = true;
    RefreshCurrentVehicleCameraChanger();
  }
}

void MissionGarageCameraTrigger::Update() {
  if (TestDriveController::IsTestDriveActive()) return ClearForTestDrive(true);
  if (!IsGarageCameraFlowActive()) {
    enteredCollider = nullptr;
    carInGarage = false;
    return;
  }
  if (!enteredCollider) return;
  RefreshCurrentVehicleCameraChanger();
  // Camera 1 keeps its own view inside the garage. For the others the switch is made once, since
  // the garage camera then counts as shown and the test fails on later frames.
  if (cameraChanger && cameraChanger->currentCamera != 1 && !Shown(garageCamera)) {
    EnableGarageCamera();
    DisableCurrentVehicleCameras();
  }
}

void MissionGarageCameraTrigger::OnTriggerExit(eng::Collider* other) {
  if (!IsVehicle(other)) return;
  if (TestDriveController::IsTestDriveActive()) return ClearForTestDrive(false);
  MissionGarageEntryPoint* garage = missionGarageEntryPoint.get();
  if (garage && garage->garageOpened) {
    enteredCollider = nullptr;
    carInGarage = false;
    RefreshCurrentVehicleCameraChanger();
    // Update leaves camera 1 alone, so it needs no restoring. Without a changer the call is still
    // made, to switch the garage camera off.
    if (!cameraChanger || cameraChanger->currentCamera != 1) RestoreCurrentVehicleCamera();
    SetButtonsShown(true);
    // Entry turned the beams off, so they come back only if the time of day calls for them.
    if (GameTime::obj && GameTime::obj->CheckIfNeedLights()) GameTime::obj->LightsOn();
    // Leaving an open garage restores the view and the buttons each time; the door and the mission
    // points change only when a close was requested.
    if (garage->needToCloseGarage) {
      // A door already resting closed gets no trigger.
      if (eng::Animator* door = garage->missionGarageDoorAnimator.get();
          door && !door->GetCurrentAnimatorStateInfo(0).IsName("IdleClosedDoor"))
        door->SetTrigger("CloseDoor");
      if (SoundController::obj) SoundController::obj->PlayGarageDoorClose();
      // The points go back to being mission points the map and the next
      // mission can show again.
      bool finale = PutAway(garage->gameObject());
      // These points were left for this moment as well. PutAway stands first in the "or", since
      // the other order would skip it, and leave points unreset, once the finale had been found.
      for (auto& d : garage->drivenOutDestinations)
        if (d) finale = PutAway(d.get()) || finale;
      garage->drivenOutDestinations.clear();
      // Points are refreshed only when the finale's destination was among those put away, and only
      // after they have all been reset.
      if (finale && MissionsController::obj) MissionsController::obj->StartUpdatePointsRoutine();
      // Ends the camera flow: until the garage is opened again, entering the volume changes
      // neither camera nor lights.
      garage->garageOpened = false;
      garage->needToCloseGarage = false;
    }
  }
  dontNeedLights = false;
}

void MissionGarageCameraTrigger::TryShowPoliceUfoAgentTutorial() {
  if (tutorialWasShown) return;
  MissionsController* mc = MissionsController::obj.get();
  MainGameManager* mgr = MainGameManager::obj.get();
  // Needs the police story to be active with its stored checkpoint at exactly 2, the value written
  // when the scientist is reached.
  if (!mc || !mgr || !mc->IsMissionActive(story::kPoliceStory) ||
      keys::LastCheckPointOnMission.Get(story::kPoliceStory) != 2)
    return;
  Show(mgr->agentTutorial.get(), true);
  ShowChild(gameObject(), "Marker", false);
  // Set only after the panel was really shown, so earlier visits that fail the test do not use up
  // the one showing.
  tutorialWasShown = true;
}

}  // namespace offroad
