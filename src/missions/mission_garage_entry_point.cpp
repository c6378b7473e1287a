/*
 * Runs a garage visit from parking to driving out. CloseGarage parks the car, shuts the door,
 * records which car is wanted and where it stands, then starts WaitToCloseDoor. That routine polls
 * the door and calls ChangeCar once it is shut; ChangeCar swaps and refuels the car and ends in
 * OpenGarage(true), which completes story steps and gives the controls back. The choice of car
 * travels through the saved keys and the spawn placeholder, not through arguments, so they must be
 * written before the swap.
 */
#include "missions/mission_garage_entry_point.h"

#include <string>

#include "missions/mission_garage_camera_trigger.h"
#include "missions/missions_controller.h"
#include "missions/story.h"
#include "platform/anim/animator.h"
#include "platform/core/gameobject.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/core/reflect_json.h"
#include "platform/core/transform.h"
#include "player_car/camera_changer.h"
#include "player_car/check_point_manager.h"
#include "player_car/game_ui_manager.h"
#include "player_car/spawn_car.h"
#include "shell/core/keys.h"
#include "shell/core/show.h"
#include "shell/sound_controller.h"
#include "vehicle/vehicle_controller.h"

namespace offroad {

ENG_REGISTER_COMPONENT(MissionGarageEntryPoint);

namespace {

constexpr double kDoorCheckInterval = 0.5;
constexpr const char* kClosed = "IdleClosedDoor";
constexpr const char* kOpened = "IdleOpenedDoor";

// The story steps that end by driving out of a garage with progress 2 on them.
constexpr int kDrivenOutSteps[] = {story::kPoliceStory, story::kUfoHaul, story::kFillTankRun, story::kStoryFinale};

VehicleController* PlayerVehicle() { return SpawnCar::obj ? SpawnCar::obj->vc.get() : nullptr; }

// The garage camera follows the car's cabin view (camera 1) while it parks.
bool CabinView(MissionGarageCameraTrigger* t) { return t && t->cameraChanger && t->cameraChanger->currentCamera == 1; }

}  // namespace

// False without an animator as well, so a missing door counts as neither closed nor opened.
bool MissionGarageEntryPoint::DoorIs(const char* state) const {
  return missionGarageDoorAnimator && missionGarageDoorAnimator->GetCurrentAnimatorStateInfo(0).IsName(state);
}

void MissionGarageEntryPoint::DoorTrigger(const char* trigger, const char* unlessState) {
  if (!missionGarageDoorAnimator) {
    // Warned once per garage, as both closing and opening come through here.
    if (!warnedNoDoor_) eng::Log::Warning("MissionGarageEntryPoint: no door animator; the garage works without a door");
    warnedNoDoor_ = true;
    return;
  }
  // A trigger sent to a door already in the wanted state could stay pending and play later.
  if (!DoorIs(unlessState)) missionGarageDoorAnimator->SetTrigger(trigger);
}

MissionGarageCameraTrigger* MissionGarageEntryPoint::Trigger() const {
  // The search includes inactive triggers, so a garage whose camera volume is switched off still
  // finds its own.
  for (MissionGarageCameraTrigger* t : eng::FindObjectsOfType<MissionGarageCameraTrigger>(true))
    if (t->missionGarageEntryPoint.get() == this) return t;
  return MissionGarageCameraTrigger::obj.get();
}

void MissionGarageEntryPoint::CloseGarage(bool changeToMissionCar) {
  MissionGarageCameraTrigger* trigger = Trigger();
  if (trigger) {
    trigger->RefreshCurrentVehicleCameraChanger();
    // The garage camera is turned on before the car's cameras go off. Other views are left as they
    // are.
    if (CabinView(trigger)) {
      trigger->EnableGarageCamera();
      trigger->DisableCurrentVehicleCameras();
    }
  }
  // Also true without an animator: the sound still plays, and DoorTrigger gives its warning.
  if (!DoorIs(kClosed)) {
    DoorTrigger("CloseDoor", kClosed);
    if (SoundController::obj) SoundController::obj->PlayGarageDoorClose();
  }
  VehicleController* vc = PlayerVehicle();
  if (vc) {
    // Manual, gear 0 and the handbrake hold the car in place while the door shuts.
    vc->transmission.transmissionType = TransmissionType::Manual;
    vc->transmission.SetGear(0);
    vc->input.SetHandbrake(1);
  }
  if (GameUIManager::obj) Show(GameUIManager::obj->MobileControls.get(), false);

  if (changeToMissionCar) {
    keys::MissionCar.Set(1);
    // missionCarId is written just for a mission car; with MissionCar at 0 the old id stays in the
    // key.
    keys::MissionCarId.Set(missionCarId);
  } else {
    keys::MissionCar.Set(0);
  }
  // The first spawn placeholder is moved to this garage, ready for the swap.
  if (pointToSpawnCar && CheckPointManager::obj && !CheckPointManager::obj->spawnPlaceholder.empty())
    if (eng::GameObject* place = CheckPointManager::obj->spawnPlaceholder[0].get()) {
      place->transform()->SetPosition(pointToSpawnCar->position());
      place->transform()->SetEulerAngles(pointToSpawnCar->eulerAngles());
    }
  // The fuel is read from the car before it is swapped; without a car the last saved level is
  // kept.
  if (pointToSaveCar) SaveCarState::Save(pointToSaveCar.get(), 0, vc ? vc->fuel.amount : keys::FuelLevel.Get(), false);
  // The point this garage sits on is hidden once a car has left it, and a
  // later story step closes it again: the wait belongs to no object, so it
  // runs however the point stands.
  doorWatch_.Stop();
  doorWatch_ = eng::StartGlobalRoutine(WaitToCloseDoor());
}

eng::Routine MissionGarageEntryPoint::WaitToCloseDoor() {
  // The routine can outlive this object, so members are reached through self, which is tested
  // after each wait.
  const eng::Ref<MissionGarageEntryPoint> self = this;
  for (;;) {
    co_await eng::Seconds(kDoorCheckInterval);
    if (!self) co_return;
    // The car is never swapped in front of an open door.
    if (!self->missionGarageDoorAnimator || self->DoorIs(kClosed)) break;
    // Stays true from the first failed look until the door is shut. A door that takes 1.2 s to
    // close is found shut at the third look, 1.5 s in.
    self->needToSpawnCar = true;
  }
  self->needToSpawnCar = false;
  self->ChangeCar();
}

void MissionGarageEntryPoint::ChangeCar() {
  if (SpawnCar::obj) SpawnCar::obj->SpawnCarAtPosition();
  if (MissionGarageCameraTrigger* t = Trigger()) t->RefreshCurrentVehicleCameraChanger();
  // The vehicle is looked up again, as the swap may have put another in its place. The saved level
  // and the live amount both become its capacity: with a capacity of 60, both read 60.
  if (VehicleController* vc = PlayerVehicle()) {
    keys::FuelLevel.Set(vc->fuel.capacity);
    vc->fuel.amount = vc->fuel.capacity;
  }
  OpenGarage(true);
}

void MissionGarageEntryPoint::OpenGarage(bool drivingOut) {
  DoorTrigger("OpenDoor", kOpened);
  garageOpened = true;
  if (SoundController::obj) SoundController::obj->PlayGarageDoorOpen();
  // With drivingOut false this is just a door opening: no mission is completed and the controls
  // and camera stay as they are.
  if (!drivingOut) return;

  if (MissionsController* mc = MissionsController::obj.get()) {
    for (int id : kDrivenOutSteps) {
      // A listed step still at progress 1 stays active, though the door opens.
      if (!mc->IsMissionActive(id) || keys::LastCheckPointOnMission.Get(id) != 2) continue;
      const Mission* m = mc->GetMission(id);
      // The destination is noted before the mission is completed. This garage's own object is left
      // out, so the list holds other points.
      if (m && m->destinationPoint && m->destinationPoint.get() != gameObject())
        drivenOutDestinations.push_back(m->destinationPoint);
      mc->CompleteMission(id);
    }
    if (!mc->activeMissionsIds.empty()) {
      // Read after the loop, so this is the front of the list as those completions left it. For a
      // Vinnie mission any stored progress is enough, whatever its value.
      const int first = mc->activeMissionsIds.front();
      const Mission* m = mc->GetMission(first);
      if (m && m->employer == Mission::Employer::Vinnie && keys::LastCheckPointOnMission.Exists(first))
        mc->CompleteMission(first);
    }
  }
  if (GameUIManager::obj) Show(GameUIManager::obj->MobileControls.get(), true);
  needToCloseGarage = true;
  MissionGarageCameraTrigger* trigger = Trigger();
  if (trigger) {
    trigger->RefreshCurrentVehicleCameraChanger();
    if (CabinView(trigger)) trigger->RestoreCurrentVehicleCamera();
  }
}

}  // namespace offroad
