/*
 * Runs a checkpoint from arrival to hand-over. Enabling it spawns the waiting character and the
 * cargo preview; the trigger callbacks then track which of the car's colliders are inside, and
 * Update waits until the car is slow enough before calling Pass once. Pass runs an optional story
 * step, then either reports the checkpoint to the missions controller or opens a tank panel in
 * place of the report, and finally loads the boxes. The controller, the game manager and the boxes
 * controller are shared singletons that may be absent, so they are tested before use.
 */
#include "missions/mission_check_point.h"

#include <algorithm>

#include "missions/box_controller.h"
#include "missions/boxes_controller.h"
#include "missions/mission_garage_camera_trigger.h"
#include "missions/mission_garage_entry_point.h"
#include "missions/mission_info.h"
#include "missions/mission_links.h"
#include "missions/mission_panels.h"
#include "missions/mission_points.h"
#include "missions/missions_controller.h"
#include "missions/story.h"
#include "platform/anim/animator.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/resources.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/renderer.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "shell/core/keys.h"
#include "shell/core/show.h"
#include "shell/core/ui_access.h"
#include "shell/main_game_manager.h"

namespace offroad {

using namespace points;

ENG_REGISTER_COMPONENT(MissionCheckPoint);

// ---- checkpoint ----

void MissionCheckPoint::SpawnCharacter() {
  // An empty name means the point has no character, and `character` keeps whatever it held.
  if (characterName.empty()) return;
  eng::Animator* a = nullptr;
  if (needCharacterParent) {
    a = CreateCharacter(characterName, nullptr, characterPosition ? characterPosition.get() : transform());
    // The missions controller gets a reference to the created object only when its name is exactly
    // "UFO", and only on this parented path.
    if (a && a->gameObject()->name == "UFO" && Engine()) Engine()->ufo = a->gameObject();
  } else {
    a = CreateCharacter(characterName, characterPosition.get(), transform());
    // Makes the character a sibling of the point, so switching the point's object off does not
    // switch the character off with it.
    if (a) a->transform()->SetParent(transform()->parent(), true);
  }
  if (a) character = a;
}

void MissionCheckPoint::SpawnCargoPreview() { ShowCargo(numberOfBoxes, boxToActivateName, employer); }

eng::Routine MissionCheckPoint::WaveAtEndOfFrame() {
  // Lets the frame that spawned the character finish first. The character can be missing or have
  // no controller by then, so both are tested after the wait.
  co_await eng::EndOfFrame();
  if (character && character->hasController()) SetWaving(character.get(), true);
}

void MissionCheckPoint::OnEnable() {
  SpawnCharacter();
  SpawnCargoPreview();
  StartRoutine(WaveAtEndOfFrame());
}

void MissionCheckPoint::OnDisable() {
  // A point switched off with the car inside must forget it; otherwise Update could pass the point
  // on its next enable with no car there.
  car_.Clear();
  enteredCollider = nullptr;
  DestroyCargoPreview();
}

void MissionCheckPoint::OnTriggerEnter(eng::Collider* other) {
  if (car_.Enter(other)) enteredCollider = other;
}

void MissionCheckPoint::OnTriggerExit(eng::Collider* other) {
  // A true result from Exit ends the visit. Otherwise, if the collider that left was the
  // remembered one, another that is still inside takes its place, so the car does not count as
  // gone while part of it remains.
  if (car_.Exit(other))
    enteredCollider = nullptr;
  else if (enteredCollider == other)
    enteredCollider = car_.First();
}

void MissionCheckPoint::LoadBoxes() {
  // With zero boxes both the trunk and the preview are left alone. With more, the preview goes
  // away because the same cargo now appears in the car.
  if (numberOfBoxes > 0) {
    if (BoxesController::obj) BoxesController::obj->ActivateBoxes(numberOfBoxes, employer, boxToActivateName);
    DestroyCargoPreview();
  }
}

void MissionCheckPoint::OpenTankPanel(eng::GameObject* panel) {
  // Only the parts and markers are switched off, not the point itself. The checkpoint is not
  // reported here; that is left until the tank game is done.
  DisablePointParts(this);
  SetChildActive(gameObject(), "MapIndicator", false);
  SetChildActive(gameObject(), "TutorialPanel6Trigger", false);
  Show(panel, true);
  if (MainGameManager* mgr = Manager()) Show(mgr->topBar.get(), false);
  ShowMinimap(false);
}

void MissionCheckPoint::StoryStep() {
  MainGameManager* mgr = Manager();
  MissionsController* mc = Engine();
  BoxesController* boxes = BoxesController::obj.get();
  // Chosen by scriptId and run before Pass reports the checkpoint. An id outside 0 to 5 does
  // nothing.
  switch (scriptId) {
    case 0:  // the first UFO sighting
      mission_links::SetDrivingControlsVisible(false);
      if (mgr) {
        Show(mgr->cutscene1.get(), true);
        if (mgr->cutscene1)
          if (auto* a = mgr->cutscene1->GetComponent<eng::Animator>()) a->SetEnabled(true);
        mgr->SetIdle2VolumeParameter(-80);
        Show(mgr->topBar.get(), false);
      }
      ShowMinimap(false);
      break;
    case 1:  // the alien
      mission_links::SetDrivingControlsVisible(false);
      if (mgr) Show(mgr->cutscene3.get(), true);
      ShowMinimap(false);
      break;
    case 2:  // the scientist reached
      if (boxes) {
        if (boxes->passenger) eng::Destroy(boxes->passenger.get());
        if (boxes->secondPassenger) eng::Destroy(boxes->secondPassenger.get());
        boxes->passenger = nullptr;
        boxes->secondPassenger = nullptr;
      }
      if (mgr) Show(mgr->scientistTutorial.get(), true);
      // The stored 2 is what MissionGarageCameraTrigger later compares with before it shows the
      // agent tutorial. It is set before the car state is saved and the sync is marked.
      keys::LastCheckPointOnMission.Set(story::kPoliceStory, 2);
      if (mc && mc->GetMission(story::kPoliceStory))
        SetActive(mc->GetMission(story::kPoliceStory)->destinationPoint, true);
      mission_links::SaveCarStateFromCar(true);
      mission_links::MarkNeedSync();
      mission_links::ReleaseUnusedResources();
      break;
    case 3: {  // Vinnie's garage door
      DisablePointParts(this);
      if (auto* trigger = MissionGarageCameraTrigger::obj.get(); trigger && trigger->missionGarageEntryPoint) {
        trigger->missionGarageEntryPoint->CloseGarage(true);
        // Replaces the spawn position from the data with the garage's own save point; with no
        // garage known, the data's value stays.
        carSpawnPosition = trigger->missionGarageEntryPoint->pointToSaveCar;
      }
      SetChildActive(gameObject(), "TutorialPanel6Trigger", false);
      SetChildActive(gameObject(), "MapIndicator", false);
      if (missionId == story::kUfoHaul && mgr) Show(mgr->vinnieTutorial.get(), true);
      break;
    }
    case 4:  // unloading
      if (boxes) {
        for (auto& slot : boxes->boxes) {
          if (!slot) continue;
          // Only the spawned box is destroyed. The slot stays in the list, ready for the next
          // load.
          if (slot->instantiatedBox) eng::Destroy(slot->instantiatedBox.get());
          slot->instantiatedBox = nullptr;
        }
        // Unloading normally keeps the passenger; checkpoint 2 of the finale drops the passenger
        // as well.
        if (missionId == story::kStoryFinale && checkPointId == 2) {
          if (boxes->passenger) eng::Destroy(boxes->passenger.get());
          boxes->passenger = nullptr;
        }
      }
      break;
    case 5:  // the alien boards
      if (character) {
        eng::Destroy(character->gameObject());
        character = nullptr;
        if (boxes && boxes->passengerSpawnPoint) {
          eng::Transform* seat = boxes->passengerSpawnPoint.get();
          // Raises the seat before the spawn, because the alien is created at it: a seat at local
          // height 0.5 goes to 0.674.
          seat->SetLocalPosition(seat->localPosition() + eng::Vector3{0, 0.174f, 0});
          boxes->passenger = SpawnTemplate("MissionsCharacters/alien", seat);
        }
      }
      break;
    default:
      break;
  }
}

void MissionCheckPoint::Pass() {
  MissionsController* mc = Engine();
  MainGameManager* mgr = Manager();
  if (!mc) return;
  // A drive-through point reports, loads its boxes and returns, so it runs no story step, new-task
  // panel or tank game even if those are set.
  if (dontNeedStop) {
    mc->CheckPointPassed(missionId, checkPointId);
    LoadBoxes();
    return;
  }
  if (scriptedContinuation) StoryStep();
  if (needNewTask && mgr) Show(mgr->newTask.get(), true);
  const Mission* m = mc->GetMission(missionId);
  if (missionId == story::kFillTankRun && checkPointId == 1) {
    OpenTankPanel(mgr ? mgr->fillTankPanel.get() : nullptr);
  } else if (m && m->employer == Employer::Vinnie) {
    if (m->startPoint) {
      // Matches part of the name, case included: a start point named "Fuel_2" opens the emptying
      // panel, while "Garage_2" reports the checkpoint at once.
      if (m->startPoint->name.find("Fuel") != std::string::npos)
        OpenTankPanel(mgr ? mgr->emptyTankPanel.get() : nullptr);
      else
        mc->CheckPointPassed(missionId, checkPointId);
    }
  } else {
    mc->CheckPointPassed(missionId, checkPointId);
  }
  if (mgr) Show(mgr->stopCarTutorialPanel.get(), false);
  LoadBoxes();
}

void MissionCheckPoint::Update() {
  if (!enteredCollider) return;
  // A speed equal to kStopSpeed already counts as standing. Drive-through points skip the speed
  // test and pass on the first update after entry.
  if (!dontNeedStop && mission_links::PlayerCarSpeed() > kStopSpeed) return;
  // Fires once: a point that stays on (a story step, a garage waiting for the
  // car) does not run its step again while the car stands in it.
  car_.Clear();
  enteredCollider = nullptr;
  Pass();
}

}  // namespace offroad
