/*
 * Carries a mission from offer to reward and rebuilds the mission state of the world from saved
 * progress. InitializeMission puts a mission on the active list and opens its first point,
 * CheckPointPassed moves it forward, and CompleteMission takes it off the list and pays.
 * UpdateAllStartPoints works out from activeMissionsIds, the mission table and the stored keys
 * which offers, points and garage doors should be open. Characters are handed from point to point
 * along the way. The list and the availability flags are what gets saved, while checkpoint
 * progress lives in its own key per mission.
 */
#include "missions/missions_controller.h"

#include <algorithm>
#include <string>

#include "missions/boxes_controller.h"
#include "missions/mission_garage_entry_point.h"
#include "missions/mission_garage_camera_trigger.h"
#include "missions/mission_garage_door_police.h"
#include "missions/mission_garage_door_vinnie.h"
#include "missions/mission_links.h"
#include "missions/mission_points.h"
#include "missions/mission_start_point.h"
#include "missions/mission_check_point.h"
#include "missions/mission_destination.h"
#include "missions/mission_panels.h"
#include "missions/racing/finish_panel.h"
#include "ownership/car_service_entry_point.h"
#include "ownership/garage_door.h"
#include "ownership/ownership_rules.h"
#include "persistence/save_record.h"
#include "platform/anim/animator.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/localization/localization.h"
#include "platform/physics/collider.h"
#include "platform/render/renderer.h"
#include "platform/ui/graphic.h"
#include "player_car/spawn_car.h"
#include "services/ads_manager.h"
#include "shell/coins_controller.h"
#include "shell/content_manager.h"
#include "shell/gems_controller.h"
#include "shell/core/keys.h"
#include "shell/main_game_manager.h"
#include "shell/main_menu.h"
#include "shell/player_level_controller.h"
#include "shell/sound_controller.h"
#include "world/character_script.h"
#include "world/map_marker.h"
#include "missions/story.h"

namespace offroad {

ENG_REGISTER_COMPONENT(MissionsController);
// Both are static and so don't end with the component; 0 in missionToActivate stands for no
// chained mission.
ENG_STATIC_RESET([] {
  MissionsController::obj = nullptr;
  MissionsController::missionToActivate = 0;
});

using namespace story;

namespace {

void SetActive(const eng::Ref<eng::GameObject>& o, bool v) {
  if (o) o->SetActive(v);
}
template <class T>
void SetActive(const eng::Ref<T>& c, bool v) {
  if (c) c->gameObject()->SetActive(v);
}
bool IsActive(const eng::Ref<eng::GameObject>& o) { return o && o->activeSelf(); }

// Accepts a null object, so callers can pass a mission's optional point without checking it.
void SetChildActive(eng::GameObject* go, std::string_view name, bool v) {
  if (!go) return;
  if (eng::Transform* t = go->transform()->Find(name)) t->gameObject()->SetActive(v);
}

// A story point that stays in the world with its trigger switched off, so the
// mission garage can take over.
void DisablePoint(eng::GameObject* go) {
  if (!go) return;
  for (auto& c : go->components()) {
    if (auto* r = dynamic_cast<eng::Renderer*>(c.get())) r->SetEnabled(false);
    if (auto* col = dynamic_cast<eng::Collider*>(c.get())) col->SetEnabled(false);
    // Just the three kinds of mission point are disabled. A garage entry component on the same
    // object keeps working, which is why the object is not simply deactivated.
    if (dynamic_cast<MissionStartPoint*>(c.get()) || dynamic_cast<MissionDestination*>(c.get()) ||
        dynamic_cast<MissionCheckPoint*>(c.get()))
      static_cast<eng::Behaviour*>(c.get())->SetEnabled(false);
  }
}
void EnablePoint(eng::GameObject* go) {
  if (!go) return;
  for (auto& c : go->components()) {
    if (auto* r = dynamic_cast<eng::Renderer*>(c.get())) r->SetEnabled(true);
    if (auto* col = dynamic_cast<eng::Collider*>(c.get())) col->SetEnabled(true);
    // Of the mission point components, the destination alone is enabled again; start points and
    // checkpoints keep their state.
    if (auto* d = dynamic_cast<MissionDestination*>(c.get())) d->SetEnabled(true);
  }
}

void DoorTrigger(eng::Animator* door, std::string_view trigger, std::string_view unlessState = {}) {
  if (!door) return;
  // A door already in the given state ignores the request, so a repeated refresh does not play the
  // closing animation on a closed door.
  if (!unlessState.empty() && door->GetCurrentAnimatorStateInfo(0).IsName(unlessState)) return;
  door->SetTrigger(trigger);
}
eng::Animator* HomeGarageDoor() { return GarageDoor::obj ? GarageDoor::obj->garageDoorAnimator.get() : nullptr; }
eng::Animator* VinnieDoor() {
  return MissionGarageDoorVinnie::obj ? MissionGarageDoorVinnie::obj->garageDoorAnimator.get() : nullptr;
}
eng::Animator* PoliceDoor() {
  return MissionGarageDoorPolice::obj ? MissionGarageDoorPolice::obj->garageDoorAnimator.get() : nullptr;
}
MissionGarageEntryPoint* CurrentMissionGarage() {
  return MissionGarageCameraTrigger::obj ? MissionGarageCameraTrigger::obj->missionGarageEntryPoint.get() : nullptr;
}
MissionGarageEntryPoint* GarageOn(const eng::Ref<eng::GameObject>& go) {
  return go ? go->GetComponent<MissionGarageEntryPoint>() : nullptr;
}

// Takes the reference itself, so the caller's field is cleared together with the object.
void DestroyCharacter(eng::Ref<eng::Animator>& a) {
  if (a) eng::Destroy(a->gameObject());
  a = nullptr;
}
// Sets a flag and leaves the removal to CharacterScript; a character without that component is not
// touched.
void MarkNeedDelete(eng::Animator* a) {
  if (!a) return;
  if (auto* cs = a->gameObject()->GetComponent<CharacterScript>()) cs->needDelete = true;
}

bool TutorialPassed() { return keys::TutorialPassed.IsSet(); }

int OwnedCars() {
  if (!ContentManager::obj) return 0;
  return ownership::OwnedCarCount(int(ContentManager::obj->cars.size()));
}

void SetGarageObjects(bool visible) {
  if (!MainGameManager::obj) return;
  for (auto& o : MainGameManager::obj->garageObjects) SetActive(o, visible);
}

}  // namespace

void MissionsController::Awake() { obj = this; }

// Null for an id outside the table. The pointer leads into the missions vector, so it must not be
// kept across a change of that vector's size.
Mission* MissionsController::GetMission(int id) { return IsValidMission(id) ? &missions[size_t(id)] : nullptr; }
const Mission* MissionsController::GetMission(int id) const {
  return IsValidMission(id) ? &missions[size_t(id)] : nullptr;
}

bool MissionsController::IsMissionActive(int id) const {
  return std::find(activeMissionsIds.begin(), activeMissionsIds.end(), id) != activeMissionsIds.end();
}

MissionStartPoint* MissionsController::StartPointOf(int m) const {
  const Mission* mission = GetMission(m);
  return mission && mission->startPoint ? mission->startPoint->GetComponent<MissionStartPoint>() : nullptr;
}
// Null when the mission, the index, the object or its component is missing, so callers need a
// single check.
MissionCheckPoint* MissionsController::CheckPointOf(int m, int i) const {
  const Mission* mission = GetMission(m);
  if (!mission || i < 0 || i >= int(mission->checkPoints.size()) || !mission->checkPoints[size_t(i)]) return nullptr;
  return mission->checkPoints[size_t(i)]->GetComponent<MissionCheckPoint>();
}
MissionDestination* MissionsController::DestinationOf(int m) const {
  const Mission* mission = GetMission(m);
  return mission && mission->destinationPoint ? mission->destinationPoint->GetComponent<MissionDestination>()
                                              : nullptr;
}

// The last checkpoint passed, or -1 for none. The stored number is limited to the table: with 3
// checkpoints a stored 5 is read as 2, which sends ResumePoints to the destination instead of past
// the end of the list.
int MissionsController::StoredProgress(int missionId) const {
  if (!keys::LastCheckPointOnMission.Exists(missionId)) return -1;
  const int stored = keys::LastCheckPointOnMission.Get(missionId);
  const Mission* m = GetMission(missionId);
  const int last = m ? int(m->checkPoints.size()) - 1 : 0;
  if (stored < 0) return -1;
  return std::min(stored, std::max(last, 0));
}

std::shared_ptr<eng::Sprite> MissionsController::EmployerSprite(Employer e) const {
  switch (e) {
    case Employer::Tutorial: return tutorialSprite;
    case Employer::Office: return officeSprite;
    case Employer::Citizen: return citizenSprite;
    case Employer::Harbor: return harborSprite;
    case Employer::CarService: return carServiceSprite;
    case Employer::Racing: return racingSprite;
    case Employer::WaterDelivery: return waterDeliverySprite;
    case Employer::Farmer: return farmerSprite;
    case Employer::Police: return policeSprite;
    case Employer::Vinnie: return vinnieSprite;
    case Employer::SantaClaus: return santaSprite;
  }
  return nullptr;
}

// Capacity of the selected car less the boxes of the active missions. A car with 6 places and
// missions needing 3 and 2 leaves 1. The result can be negative, for example after a change to a
// smaller car, and then no mission that needs boxes fits.
int MissionsController::FreeTrunkSpace() const {
  int capacity = 0;
  if (ContentManager::obj) {
    const int selected = keys::SelectedCar.Get();
    const auto& cars = ContentManager::obj->cars;
    if (selected >= 0 && selected < int(cars.size())) capacity = cars[size_t(selected)].numberOfBoxes;
  }
  for (int id : activeMissionsIds)
    if (const Mission* m = GetMission(id)) capacity -= m->BoxNeed();
  return capacity;
}

// Availability is stored by table position, so reordering the table would give old flags to other
// missions. The active ids keep their order, because other code reads the first and the last of
// them.
MissionsData MissionsController::BuildMissionsData() const {
  MissionsData data;
  std::vector<bool> available;
  available.reserve(missions.size());
  for (const Mission& m : missions) available.push_back(m.available);
  data.available = std::move(available);
  data.activeMissions = std::make_shared<IntList>();
  for (int id : activeMissionsIds) data.activeMissions->Add(id);
  return data;
}

// Missing availability leaves the table's own flags, but the active list is replaced in every
// case. With 3 stored flags and 5 missions, missions 0 to 2 are set while 3 and 4 keep their
// flags. In a table of 20, stored active ids 4, 99, 4 become just 4.
void MissionsController::ApplyMissionsData(const MissionsData& data) {
  if (data.available) {
    const auto& stored = *data.available;
    if (stored.size() > missions.size())
      eng::Log::Warning("missions: the stored state lists " + std::to_string(stored.size()) +
                        " missions, the table has " + std::to_string(missions.size()) + "; the rest is ignored");
    for (size_t i = 0; i < stored.size() && i < missions.size(); ++i) missions[i].available = stored[i];
  }
  activeMissionsIds.clear();
  if (data.activeMissions) {
    for (int id : *data.activeMissions) {
      if (!IsValidMission(id)) {
        eng::Log::Warning("missions: stored active mission " + std::to_string(id) + " is not in the table");
        continue;
      }
      if (IsMissionActive(id)) continue;  // keep the first
      activeMissionsIds.push_back(id);
    }
  }
}

void MissionsController::SaveMissionsData() {
  if (MainGameManager::obj) MainGameManager::obj->SaveMissionsData();
}

// The id is written before the refresh because the start point's preview looks up its cargo by
// missionId.
void MissionsController::AssignMissionStartPoint(int missionIndex) {
  if (MissionStartPoint* s = StartPointOf(missionIndex)) {
    s->missionId = missionIndex;
    s->RefreshCargoPreview();
  }
}

void MissionsController::RefreshMissionCheckPointPreview(MissionCheckPoint* point) {
  if (point) point->RefreshCargoPreview();
}

// Switches the point on and gives it the mission's id. With reshowOnly, a mission already on the
// map is only made visible again, without a new assignment or a rebuilt preview.
void MissionsController::ShowStartPoint(int m, bool reshowOnly) {
  Mission* mission = GetMission(m);
  if (!mission) return;
  SetActive(mission->startPoint, true);
  if (reshowOnly && mission->onMap) return;
  mission->onMap = true;
  AssignMissionStartPoint(m);
}

void MissionsController::ConfigureCheckPoint(int m, int i) {
  MissionCheckPoint* p = CheckPointOf(m, i);
  if (!p) return;
  // Safe to index directly: CheckPointOf returned a point, so m is in the table.
  const Mission& mission = missions[size_t(m)];
  p->missionId = m;
  p->checkPointId = i;
  p->employer = mission.employer;
  // The first checkpoint of mission 2 gets no boxes. For missions where KeepsSceneCargo holds, the
  // point's own cargo values stay; the others take theirs from the table.
  if (m == 2 && i == 0) {
    p->numberOfBoxes = 0;
  } else if (!KeepsSceneCargo(m)) {
    p->numberOfBoxes = mission.numberOfBoxesCheckPoint;
    p->boxToActivateName = mission.boxToActivateName;
  }
  RefreshMissionCheckPointPreview(p);
}

// Works on the garage that the camera trigger currently refers to and does nothing without one.
// For Vinnie it also clears needToCloseGarage.
void MissionsController::OpenMissionGarage(bool vinnie) {
  if (MissionGarageEntryPoint* g = CurrentMissionGarage()) {
    g->OpenGarage(false);
    if (vinnie) g->needToCloseGarage = false;
    g->garageOpened = true;
  }
}

// Opens the point an active mission has to reach next. With 3 checkpoints and stored progress 0,
// checkpoint 1 is shown and 1 and 2 are configured; with progress 2 the destination is shown. The
// id must be in the table, since it is used as an index without a check.
void MissionsController::ResumePoints(int id) {
  Mission& m = missions[size_t(id)];
  const int count = int(m.checkPoints.size());
  if (count > 0) {
    const int c = StoredProgress(id);
    if (c >= 0 && c + 1 >= count) {
      SetActive(m.destinationPoint, true);
      if (IsVinnieGarageStep(id)) OpenMissionGarage(false);
      else if (m.employer == Employer::Vinnie) OpenMissionGarage(true);
    } else {
      const int next = c + 1;  // 0 without stored progress
      SetActive(m.checkPoints[size_t(next)], true);
      for (int i = next; i < count; ++i) ConfigureCheckPoint(id, i);
    }
  } else {
    SetActive(m.destinationPoint, true);
  }
}

// Builds the UFO from the character template named by the police story's checkpoint 1 and
// remembers it in ufo.
void MissionsController::RecreateUfo() {
  MissionCheckPoint* p = CheckPointOf(kPoliceStory, 1);
  if (!p || p->characterName.empty()) return;
  eng::GameObject* u = SpawnTemplate("Characters/" + p->characterName, p->characterPosition.get());
  if (!u) return;
  ufo = u;
  // Detached from the scene hierarchy, so switching a checkpoint off does not hide it.
  u->transform()->SetParent(nullptr, true);
  if (eng::Transform* alien = u->transform()->Find("AlienParent")) eng::Destroy(alien->gameObject());
}

void MissionsController::UseStoryGarage() {
  // The police garage serves the police story's first mission; every later
  // step and Vinnie's missions use Vinnie's garage.
  const Mission* police = GetMission(kPoliceStory);
  const Mission* haul = GetMission(kUfoHaul);
  if (police && police->available && keys::VinnieUnlocked.Get() == 0) {
    MissionGarageCameraTrigger::UseGarage(GarageOn(police->startPoint));
  } else if (haul && !haul->checkPoints.empty()) {
    MissionGarageCameraTrigger::UseGarage(GarageOn(haul->checkPoints[0]));
  }
}

// Brings offers, points, doors and garages in line with the saved state. It runs after a mission
// is accepted and after most completions, so its steps have to stand being repeated. A pass starts
// again when a presents mission was taken off the active list; otherwise the first pass ends in a
// return. The limit of 64 keeps a list that refills itself from looping forever.
void MissionsController::UpdateAllStartPoints() {
  UseStoryGarage();
  for (int pass = 0; pass < 64; ++pass) {
    // 1. A test drive hides every offer and does nothing else.
    if (mission_links::TestDriveActive()) {
      SetMissionStartPointsVisibleForTestDrive(false);
      SetGarageObjectsVisibleForTestDrive(false);
      return;
    }
    // 2. Unlocks that follow from the stored progress.
    const int harbor = keys::HarborStatus.Get();
    const int waterDelivery = keys::WaterDeliveryStatus.Get();
    const int racing = keys::RacingStatus.Get();
    const int farmer = keys::FarmerStatus.Get();
    const int carService = keys::CarServiceStatus.Get();
    if (harbor == 1 && keys::UFO_DLC_Unlocked.Get() == 0) keys::UFO_DLC_Unlocked.Set(1);
    // Comes before the toy check below, so an unlock made here grants toy 15 in the same pass.
    if (keys::VinnieUnlocked.Get() == 0 && keys::LastCheckPointOnMission.Get(kStoryFinale) == kFinaleUnlocksVinnieAt)
      keys::VinnieUnlocked.Set(1);
    if (keys::VinnieUnlocked.Get() > 0) keys::PurchasedToy.Set(15, 1);

    // 3. Each start point re-checks the trunk once.
    for (MissionStartPoint* s : eng::FindObjectsOfType<MissionStartPoint>(true)) s->capacityChecked = false;

    // 4. The chain target; one outside the table means none.
    missionToActivate = keys::MissionToActivate.Get();
    // Because 0 stands for none, mission 0 can't be a chain target.
    if (missionToActivate != 0 && !IsValidMission(missionToActivate)) {
      eng::Log::Warning("missions: stored MissionToActivate " + std::to_string(missionToActivate) +
                        " is not in the table; read as none");
      missionToActivate = 0;
    }

    // 5. Active missions.
    bool restart = false;
    bool employerActive[Mission::kEmployerCount] = {};
    if (activeMissionsIds.empty()) {
      const Mission* chain = GetMission(missionToActivate);
      // With nothing running the chained mission is offered while it is available, except a
      // tutorial mission, which is not offered here.
      if (missionToActivate != 0 && chain && chain->available && chain->employer != Employer::Tutorial)
        ShowStartPoint(missionToActivate, false);
    } else {
      // A copy, because the presents branch erases from the live list inside the loop.
      const std::vector<int> ids = activeMissionsIds;
      for (int id : ids) {
        Mission* m = GetMission(id);
        if (!m) continue;
        // A presents mission does not stay active. It is removed and saved at once, and the pass
        // starts over so that no later step works with the old list.
        if (m->employer == Employer::SantaClaus) {
          activeMissionsIds.erase(std::find(activeMissionsIds.begin(), activeMissionsIds.end(), id));
          SaveMissionsData();
          restart = true;
          break;
        }
        const Mission* chain = GetMission(missionToActivate);
        // A chained mission that is already running must not be offered a second time.
        if (missionToActivate != 0 && !IsMissionActive(missionToActivate) && chain && chain->available)
          ShowStartPoint(missionToActivate, false);
        ResumePoints(id);
        if (MissionDestination* d = DestinationOf(id)) d->missionId = id;
        const int e = int(m->employer);
        // Steps 7 to 9 read this to hold back new offers from an employer who already has a
        // mission running.
        if (e >= 0 && e < Mission::kEmployerCount) employerActive[e] = true;
      }
    }
    if (restart) continue;
    const bool anyActive = !activeMissionsIds.empty();

    // 6. Home garage: more than one owned car opens it while no mission runs.
    if (keys::InGarage.Get() == 0) {
      const int owned = OwnedCars();
      // While a mission runs the door is closed, but the garage objects still follow the car
      // count. With one car and no mission the objects are hidden and the door gets no trigger.
      if (anyActive) {
        SetGarageObjects(owned > 1);
        DoorTrigger(HomeGarageDoor(), "CloseDoor", "IdleClosedDoor");
      } else if (owned > 1) {
        DoorTrigger(HomeGarageDoor(), "OpenDoor");
        SetGarageObjects(true);
      } else {
        SetGarageObjects(false);
      }
    }

    // 7. One offer per unlocked location whose employer has nothing running.
    const std::pair<Employer, int> locations[] = {{Employer::Harbor, harbor},
                                                  {Employer::WaterDelivery, waterDelivery},
                                                  {Employer::Farmer, farmer},
                                                  {Employer::CarService, carService}};
    for (auto [employer, status] : locations) {
      if (status <= 0 || employerActive[int(employer)]) continue;
      for (size_t i = 0; i < missions.size(); ++i) {
        // The first available mission in table order wins, so the table's order is the order in
        // which an employer's missions are offered.
        if (missions[i].employer == employer && missions[i].available) {
          ShowStartPoint(int(i), true);
          break;
        }
      }
    }

    // 8. The police story.
    if (keys::UFO_DLC_Unlocked.Get() > 0 && IsValidMission(kPoliceStory)) {
      if (IsMissionActive(kPoliceStory)) {
        const int c = StoredProgress(kPoliceStory);
        const int count = int(missions[kPoliceStory].checkPoints.size());
        // The UFO has to be there from checkpoint 1 until the last checkpoint is passed. With 4
        // checkpoints that means progress 1 or 2, and it is built again if missing.
        if (c >= 1 && c + 1 < count && !ufo) RecreateUfo();
        else ResumePoints(kPoliceStory);
      } else {
        // Opens Vinnie's door for a step that is active but has no checkpoint passed yet. The
        // garage flag is set on the haul's first checkpoint for all three steps, since they share
        // that garage.
        auto openVinnieFor = [&](int id) {
          if (!IsMissionActive(id) || keys::LastCheckPointOnMission.Exists(id)) return;
          DoorTrigger(VinnieDoor(), "OpenDoor");
          if (IsValidMission(kUfoHaul) && !missions[kUfoHaul].checkPoints.empty())
            if (auto* g = GarageOn(missions[kUfoHaul].checkPoints[0])) g->garageOpened = true;
        };
        openVinnieFor(kUfoHaul);
        if (!ufo) {
          const auto& progress = keys::LastCheckPointOnMission;
          // Before the haul has progress, the UFO is needed once the police story is past
          // checkpoint 0. After that it is needed while the haul stands at 0, because passing the
          // haul's checkpoint 1 destroys it.
          const bool need = !progress.Exists(kUfoHaul) ? progress.Get(kPoliceStory) > 0 : progress.Get(kUfoHaul) < 1;
          if (need) RecreateUfo();
        }
        openVinnieFor(kFillTankRun);
        openVinnieFor(kStoryFinale);
        // Stored progress on an inactive police story means that it has been played, so the next
        // available police mission is offered in its place.
        if (keys::LastCheckPointOnMission.Exists(kPoliceStory)) {
          if (!employerActive[int(Employer::Police)]) {
            for (size_t i = 0; i < missions.size(); ++i) {
              if (missions[i].employer == Employer::Police && missions[i].available) {
                ShowStartPoint(int(i), true);
                break;
              }
            }
          }
        } else if (missions[kPoliceStory].startPoint) {
          auto& sp = missions[kPoliceStory].startPoint;
          // The door opens only when the point changes from hidden to shown, so later refreshes
          // don't trigger it again.
          if (!sp->activeSelf()) {
            DoorTrigger(PoliceDoor(), "OpenDoor");
            if (auto* g = GarageOn(sp)) g->garageOpened = true;
          }
          sp->SetActive(true);
          missions[kPoliceStory].onMap = true;
          AssignMissionStartPoint(kPoliceStory);
        }
      }
    }

    // 9. Vinnie's garage missions, once the story is over.
    const bool storyLineActive = std::any_of(activeMissionsIds.begin(), activeMissionsIds.end(), InStoryLine);
    if (keys::VinnieUnlocked.Get() > 0 && !storyLineActive && !employerActive[int(Employer::Vinnie)]) {
      // While the finale's destination is still shown, new offers from Vinnie wait.
      const bool storyEndShown = IsValidMission(kStoryFinale) && IsActive(missions[kStoryFinale].destinationPoint);
      if (!storyEndShown) {
        for (size_t i = 0; i < missions.size(); ++i) {
          if (missions[i].employer != Employer::Vinnie || !missions[i].available) continue;
          // Read before ShowStartPoint, which sets onMap; the garage is then opened only when the
          // offer first appears.
          const bool wasOnMap = missions[i].onMap;
          ShowStartPoint(int(i), true);
          if (!wasOnMap) OpenMissionGarage(true);
          break;
        }
      }
    }

    // 10. The presents toy, granted once the menus are closed.
    if (keys::ChristmasPresentsDelivered.Get() > 0 && keys::PurchasedToy.Get(16) == 0) {
      // The request is raised while firstUpdate is false, and the flag is then set, so later
      // refreshes don't raise it again. Update grants the toy.
      if (!firstUpdate) needToyInBeginningOfGame = true;
      firstUpdate = true;
    }

    // 11. The racing entry.
    if (Mission* race = GetMission(kRacingOffer)) {
      const int levels = ContentManager::obj ? int(ContentManager::obj->levels.size()) : 0;
      // Closes when the levels run out: with 10 levels, levelID 9 still opens the race and 10 does
      // not. Without a content manager the count is 0.
      const bool open = racing == 1 && keys::levelID.Get() < levels;
      SetActive(race->startPoint, open);
      race->onMap = open;
      // The point must carry the race's id, or accepting it would start
      // whatever mission the point held before.
      if (open) AssignMissionStartPoint(kRacingOffer);
    }

    // 12. A won race is paid on the way back.
    if (FinishPanel::needReward) {
      if (const Mission* race = GetMission(kRacingOffer)) {
        // Logged like a mission's pay, so a run's log shows every reward.
        eng::Log::Info("missions: race level " + std::to_string(keys::levelID.Get()) + " won: +" +
                       std::to_string(2 * race->coinsReward) + " coins, +" + std::to_string(2 * race->gemsReward) +
                       " gems, +" + std::to_string(2 * race->xpReward) + " xp");
        MissionCompletedNotification(kRacingOffer, true);
        if (PlayerLevelController::obj) PlayerLevelController::obj->AddXp(2 * race->xpReward);
        if (CoinsController::obj) CoinsController::obj->AddCoins(2 * race->coinsReward);
        if (GemsController::obj) GemsController::obj->AddGems(2 * race->gemsReward);
      }
      // Cleared even when the table has no race, so a win can't be paid by a later refresh.
      FinishPanel::needReward = false;
    }

    // 13. Two frames on: offers that no car can take say so.
    StartRoutine(CheckStartPoints());
    return;
  }
  eng::Log::Error("missions: the refresh kept restarting; stopped");
}

eng::Routine MissionsController::UpdateAllStartPointsRoutine() {
  co_await eng::Seconds(2);
  UpdateAllStartPoints();
}

// For callers that want the refresh two seconds from now instead of at once.
void MissionsController::StartUpdatePointsRoutine() { StartRoutine(UpdateAllStartPointsRoutine()); }

// Accepts a mission: the id joins the active list, the start point closes, its character moves on
// to the first checkpoint or the destination, and the cargo is loaded. The id goes to the end of
// the list, which is where start points look for the mission accepted last.
void MissionsController::InitializeMission(int missionId) {
  Mission* mission = GetMission(missionId);
  if (!mission) {
    eng::Log::Warning("missions: no mission " + std::to_string(missionId) + " to start");
    return;
  }
  if (IsMissionActive(missionId)) return;  // a second accept changes nothing

  eng::Log::Info("missions: mission " + std::to_string(missionId) + " accepted");
  mission_links::SaveCarStateFromCar(false);
  activeMissionsIds.push_back(missionId);
  DoorTrigger(HomeGarageDoor(), "CloseDoor", "IdleClosedDoor");

  const bool garageMission = StartsInMissionGarage(missionId, mission->employer);
  MissionStartPoint* s = StartPointOf(missionId);
  MissionDestination* dest = DestinationOf(missionId);
  // With checkpoints the first one takes over the character and becomes the next goal; without
  // them the destination does.
  if (!mission->checkPoints.empty() && mission->startPoint) {
    MissionCheckPoint* p = CheckPointOf(missionId, 0);
    if (s) {
      if (s->character) {
        // A passenger mission removes the waiting character, because the passenger is created
        // separately in the car further down. Without a checkpoint component there is nobody to
        // take the character over.
        if (mission->hasPassenger || !p) DestroyCharacter(s->character);
        else p->inheritedCharacter = s->character;
        // Cleared before the point is switched off; otherwise the point's exit handling would make
        // the handed-over character wave, and a later offer would still hold it.
        s->character = nullptr;
      }
      if (s->inheritedCharacter) {
        if (p) p->inheritedCharacter = s->inheritedCharacter;
        s->inheritedCharacter = nullptr;
      }
    }
    if (garageMission) {
      // The mission garage sits on the start point's object, so the object stays active and just
      // the point's own parts are switched off.
      DisablePoint(mission->startPoint.get());
      SetChildActive(mission->startPoint.get(), "MapIndicator", false);
    } else {
      mission->startPoint->SetActive(false);
      if (IsVinnieGarageStep(missionId)) {
        DoorTrigger(VinnieDoor(), "OpenDoor");
        if (auto* g = GarageOn(mission->checkPoints[0])) g->garageOpened = true;
      }
    }
    mission->onMap = false;
    SetActive(mission->checkPoints[0], true);
    if (garageMission)
      if (MissionGarageEntryPoint* g = CurrentMissionGarage()) g->CloseGarage(true);
  } else if (mission->startPoint) {
    if (s) {
      if (s->inheritedCharacter) {
        if (dest) dest->inheritedCharacters.push_back(s->inheritedCharacter);
        // Cleared so that the point no longer refers to a character the destination will destroy.
        s->inheritedCharacter = nullptr;
      } else if (s->character) {
        if (mission->hasPassenger || !dest) DestroyCharacter(s->character);
        else dest->inheritedCharacters.push_back(s->character);
        s->character = nullptr;
      }
    }
    mission->startPoint->SetActive(false);
    mission->onMap = false;
    SetActive(mission->destinationPoint, true);
  }

  // Later checkpoints are set up now as well, because CheckPointPassed only activates the next one
  // and does not configure it.
  for (int i = 0; i < int(mission->checkPoints.size()); ++i) ConfigureCheckPoint(missionId, i);
  if (dest) dest->missionId = missionId;

  if (BoxesController* boxes = BoxesController::obj.get()) {
    if (mission->numberOfBoxes > 0)
      boxes->ActivateBoxes(mission->numberOfBoxes, mission->employer, mission->boxToActivateName);
    if (mission->hasPassenger)
      boxes->passenger =
          SpawnTemplate("MissionsCharacters/" + mission->passengerTemplateName, boxes->passengerSpawnPoint.get());
  }
  // Saved with the new id in the list, then refreshed, so that the offers already take the new
  // mission and its boxes into account.
  SaveMissionsData();
  UpdateAllStartPoints();
}

// Moves an active mission one step on: saves the car's pose, closes this point, opens the next one
// or the destination, and stores the progress. The progress key is written after the points are
// switched, because the steps before it ask whether the mission had progress earlier. Passing
// checkpoint 1 of 4 stores 1, and ResumePoints would then open checkpoint 2.
void MissionsController::CheckPointPassed(int missionId, int checkPointId) {
  Mission* mission = GetMission(missionId);
  if (!mission || checkPointId < 0 || checkPointId >= int(mission->checkPoints.size())) {
    eng::Log::Warning("missions: no checkpoint " + std::to_string(checkPointId) + " of mission " +
                      std::to_string(missionId));
    return;
  }
  MissionCheckPoint* cp = CheckPointOf(missionId, checkPointId);
  const int count = int(mission->checkPoints.size());
  auto* mgr = MainGameManager::obj.get();

  // 1. The saved pose: the checkpoint's own spawn pose, else the car lifted.
  if (cp && cp->carSpawnPosition) mission_links::SavePose(*cp->carSpawnPosition, 0);
  else if (eng::GameObject* car = mission_links::PlayerCar()) mission_links::SavePose(*car->transform(), 1);

  // 2. The spawn point, and the story panels.
  const bool hasProgress = keys::LastCheckPointOnMission.Exists(missionId);
  // In Vinnie's garage steps the first checkpoint passed has no earlier progress, so the spawn
  // point stays where it was; other missions move it at each checkpoint.
  if (IsVinnieGarageStep(missionId)) {
    if (hasProgress) mission_links::MoveSpawnPoint();
    if (missionId == kStoryFinale && checkPointId == 2 && mgr) SetActive(mgr->cutscene4, true);
  } else {
    if (missionId == kScientistErrand && checkPointId == 0 && mgr) SetActive(mgr->scientist2Tutorial, true);
    mission_links::MoveSpawnPoint();
  }
  // 3. Fuel, the garage flag and the time of day.
  mission_links::SaveFuelGarageAndTime();

  // 4. The tutorial's laundry run; the story's UFO leaves.
  if (missionId == 2) {
    if (checkPointId == 0) {
      if (CarServiceEntryPoint::obj && CarServiceEntryPoint::obj->pointToSaveCar)
        mission_links::SavePose(*CarServiceEntryPoint::obj->pointToSaveCar, 1);
    } else if (mgr) {
      SetActive(mgr->laundryTutorialPanel0, false);
      SetActive(mgr->laundryTutorialPanel, true);
      SetActive(mgr->newTask, true);
    }
  }
  // Matches the refresh, which stops rebuilding the UFO once the haul's progress reaches 1.
  if (missionId == kUfoHaul && checkPointId == 1 && ufo) {
    eng::Destroy(ufo.get());
    ufo = nullptr;
  }

  if (checkPointId + 1 == count) {
    // 5. The last checkpoint: on to the destination.
    MissionDestination* dest = DestinationOf(missionId);
    if (cp) {
      // The character that came from the start point ends here, while the checkpoint's own goes on
      // to the destination, where CompleteMission destroys it.
      DestroyCharacter(cp->inheritedCharacter);
      if (cp->character) {
        if (dest) dest->inheritedCharacters.push_back(cp->character);
        else DestroyCharacter(cp->character);
        cp->character = nullptr;
      }
    }
    SetActive(mission->checkPoints[size_t(checkPointId)], false);
    SetActive(mission->destinationPoint, true);
    if (IsVinnieGarageStep(missionId)) OpenMissionGarage(false);
    else if (mission->employer == Employer::Vinnie) OpenMissionGarage(true);
  } else {
    // 6. On to the next checkpoint.
    if (IsVinnieGarageStep(missionId)) {
      // On the first pass the checkpoint stays active, because the haul's first checkpoint object
      // also carries the garage that is still in use.
      if (hasProgress) SetActive(mission->checkPoints[size_t(checkPointId)], false);
      SetActive(mission->checkPoints[size_t(checkPointId + 1)], true);
    } else {
      SetActive(mission->checkPoints[size_t(checkPointId)], false);
      // The police story's next checkpoint is opened by the EnableCheckPointAfterCutScene methods,
      // which also store its progress.
      if (missionId != kPoliceStory) SetActive(mission->checkPoints[size_t(checkPointId + 1)], true);
    }
    if (cp) {
      // The checkpoint's own character is only marked and may stay for a while; the inherited one
      // goes at once.
      MarkNeedDelete(cp->character.get());
      DestroyCharacter(cp->inheritedCharacter);
    }
  }
  // 7. The progress key; the police story writes its own from its cut-scenes.
  if (missionId != kPoliceStory) keys::LastCheckPointOnMission.Set(missionId, checkPointId);
  eng::Log::Info("missions: mission " + std::to_string(missionId) + " checkpoint " + std::to_string(checkPointId) +
                 " passed");
  // 8. Vinnie's boxes go at every checkpoint.
  if (mission->employer == Employer::Vinnie && BoxesController::obj)
    BoxesController::obj->DeactivateBoxes(Employer::Vinnie);
  // 9. Synced, and what nothing uses any more released.
  mission_links::MarkNeedSync();
  mission_links::ReleaseUnusedResources();
}

// Finishes a mission and pays it once; the availability flag, cleared on the way, blocks a second
// call. The order matters: characters are handed on before the refresh creates new ones, the
// mission leaves the list before the offers are worked out, and the state is saved after the
// reward.
void MissionsController::CompleteMission(int missionId) {
  Mission* mission = GetMission(missionId);
  if (!mission) {
    eng::Log::Warning("missions: no mission " + std::to_string(missionId) + " to complete");
    return;
  }
  // A mission already completed is not paid again (a presents mission, never
  // active, is still completed while it is available).
  if (!mission->available) {
    eng::Log::Warning("missions: mission " + std::to_string(missionId) + " is already completed");
    return;
  }
  const bool garageStep = IsGarageStory(missionId);
  const bool vinnie = mission->employer == Employer::Vinnie;

  // 2. The car's state, unless a mission garage completes the mission.
  if (!garageStep && !vinnie) mission_links::SaveCarStateFromCar(true);

  // 3. Who receives the destination's character: the completing mission's
  // own next mission (mission 15 hands it to the racing entry).
  const int chainTarget = missionId == kRacingUnlock ? kRacingOffer : mission->missionToActivate;
  MissionStartPoint* target = StartPointOf(chainTarget);

  // 4. The destination's characters, and the destination itself.
  if (MissionDestination* dest = DestinationOf(missionId)) {
    // These characters came along from earlier points and are not passed on to the next mission.
    for (auto& c : dest->inheritedCharacters)
      if (c) eng::Destroy(c->gameObject());
    dest->inheritedCharacters.clear();
    if (!dest->characterName.empty()) {
      // With no chained mission the character has nowhere to go and is marked for deletion.
      if (mission->missionToActivate == 0) {
        MarkNeedDelete(dest->character.get());
      } else if (target && target->characterName == dest->characterName && dest->character) {
        // Set before the target is activated, so its SpawnCharacter finds a character and does not
        // create a second copy. The names must match, or the next offer would show the wrong
        // person.
        target->inheritedCharacter = dest->character;
        dest->character = nullptr;
        target->gameObject()->SetActive(true);
      } else {
        MarkNeedDelete(dest->character.get());
      }
    }
    if (!garageStep) {
      bool laterVinnie = false;
      if (vinnie)
        for (size_t i = size_t(missionId) + 1; i < missions.size(); ++i)
          laterVinnie = laterVinnie || missions[i].employer == Employer::Vinnie;
      // The completing mission is still on the active list here, as it leaves in step 6. The first
      // active mission's destination has its parts and markers switched back on, then this
      // destination is hidden. Vinnie's last mission in the table skips both branches and leaves
      // its destination shown.
      if (vinnie && laterVinnie) {
        if (!activeMissionsIds.empty()) {
          if (MissionDestination* head = DestinationOf(activeMissionsIds.front())) {
            EnablePoint(head->gameObject());
            SetChildActive(head->gameObject(), "TutorialPanel6Trigger", true);
            SetChildActive(head->gameObject(), "MapIndicator", true);
          }
        }
        dest->gameObject()->SetActive(false);
      } else if (!vinnie) {
        dest->gameObject()->SetActive(false);
      }
    }
  }

  // 5. The chain.
  missionToActivate = mission->missionToActivate;
  // A mission without a successor leaves the stored target alone, and the refresh below reads that
  // key again. A chain started by another mission therefore survives.
  if (missionToActivate != 0) keys::MissionToActivate.Set(missionToActivate);

  // 6. Off the active list; the home garage opens when nothing runs.
  if (auto it = std::find(activeMissionsIds.begin(), activeMissionsIds.end(), missionId);
      it != activeMissionsIds.end())
    activeMissionsIds.erase(it);
  // Uses the same rule as the refresh: the home garage opens only for a player with more than one
  // car.
  if (activeMissionsIds.empty() && OwnedCars() > 1) DoorTrigger(HomeGarageDoor(), "OpenDoor");

  // 7. Done for good.
  mission->available = false;

  // 8. The offers again, or the presents counted.
  const bool tutorialPassed = TutorialPassed();
  if (!tutorialPassed || !mission->collectibleMission) {
    // Has to follow the removal and the cleared flag; otherwise the finished mission would be
    // resumed or offered again.
    UpdateAllStartPoints();
  } else {
    // One delivery counts as two presents, so 4 becomes 6. This path does not refresh the offers.
    keys::ChristmasPresentsDelivered.Set(keys::ChristmasPresentsDelivered.Get() + 2);
    MissionCompletedNotification(missionId, true);
  }

  // 9. Cargo and passenger leave with the mission.
  if (BoxesController* boxes = BoxesController::obj.get()) {
    // Mission 2 is named because its boxes must go whatever its own box count in the table says.
    if (missionId == 2 || mission->numberOfBoxes > 0) boxes->DeactivateBoxes(mission->employer);
    if (mission->numberOfBoxesCheckPoint > 0) boxes->DeactivateBoxes(mission->employer);
    if (boxes->passenger) eng::Destroy(boxes->passenger.get());
    boxes->passenger = nullptr;
  }

  // 10. The new-task badge goes with the last active mission.
  if (activeMissionsIds.empty() && MainGameManager::obj) SetActive(MainGameManager::obj->newTask, false);

  // 11. The reward: doubled once the tutorial is over (or with tutorial ads).
  const int factor = (tutorialPassed || AdsManager::tutorial_ads_enable) ? 2 : 1;
  eng::Log::Info("missions: mission " + std::to_string(missionId) + " completed" +
                 (mission->collectibleMission ? std::string(": presents delivered")
                                              : ": +" + std::to_string(factor * mission->coinsReward) + " coins, +" +
                                                    std::to_string(factor * mission->gemsReward) + " gems, +" +
                                                    std::to_string(factor * mission->xpReward) + " xp"));
  // A coinsReward of 50 pays 100 here and 50 in the tutorial branch. A collectible mission gets no
  // coins, gems or experience in this branch.
  if (factor == 2) {
    if (!mission->collectibleMission) {
      if (PlayerLevelController::obj) PlayerLevelController::obj->AddXp(2 * mission->xpReward);
      if (CoinsController::obj) CoinsController::obj->AddCoins(2 * mission->coinsReward);
      if (GemsController::obj) GemsController::obj->AddGems(2 * mission->gemsReward);
      MissionCompletedNotification(missionId, true);
    }
    mission_links::SendEvent("MissionComplete", "missionId", missionId);
  } else {
    if (PlayerLevelController::obj) PlayerLevelController::obj->AddXp(mission->xpReward);
    if (CoinsController::obj) CoinsController::obj->AddCoins(mission->coinsReward);
    if (GemsController::obj) GemsController::obj->AddGems(mission->gemsReward);
    MissionCompletedNotification(missionId, false);
  }
  // 12. Stored.
  SaveMissionsData();
}

// Stores checkpoint 0 of the police story as passed and opens checkpoint 1, the part that
// CheckPointPassed leaves out for this story.
void MissionsController::EnableCheckPointAfterCutScene() {
  if (!IsValidMission(kPoliceStory)) return;
  keys::LastCheckPointOnMission.Set(kPoliceStory, 0);
  auto& cps = missions[kPoliceStory].checkPoints;
  if (cps.size() > 1) SetActive(cps[1], true);
  mission_links::SaveCarStateFromCar(true);
  mission_links::MarkNeedSync();
  mission_links::ReleaseUnusedResources();
}

// Does the same for checkpoint 1 and opens checkpoint 2. The alien changes places here: the
// checkpoint's character is destroyed, an alien is created as the second passenger, and the UFO is
// built without its own alien.
void MissionsController::EnableCheckPointAfterCutScene1() {
  if (!IsValidMission(kPoliceStory)) return;
  keys::LastCheckPointOnMission.Set(kPoliceStory, 1);
  auto& cps = missions[kPoliceStory].checkPoints;
  if (cps.size() > 2) SetActive(cps[2], true);
  if (MissionCheckPoint* p1 = CheckPointOf(kPoliceStory, 1)) DestroyCharacter(p1->character);
  if (BoxesController* boxes = BoxesController::obj.get())
    boxes->secondPassenger = SpawnTemplate("MissionsCharacters/alien", boxes->secondPassengerSpawnPoint.get());
  mission_links::SaveCarStateFromCar(true);
  mission_links::MarkNeedSync();
  mission_links::ReleaseUnusedResources();
  RecreateUfo();
}

// Leaves onMap untouched while hiding, so a later call with true brings back just the offers that
// were on the map.
void MissionsController::SetMissionStartPointsVisibleForTestDrive(bool visible) {
  for (const Mission& m : missions)
    if (m.startPoint) m.startPoint->SetActive(visible && m.onMap);
}

void MissionsController::SetGarageObjectsVisibleForTestDrive(bool visible) { SetGarageObjects(visible); }

// True when nothing is running and missions are on the map, yet no active start point shows a
// marker. Having no mission on the map at all gives false.
bool MissionsController::NoMissionsAvailableInShop() const {
  if (!activeMissionsIds.empty()) return false;
  bool anyOnMap = false;
  for (const Mission& m : missions) anyOnMap = anyOnMap || m.onMap;
  if (!anyOnMap) return false;
  for (MissionStartPoint* s : eng::FindObjectsOfType<MissionStartPoint>(false))
    for (MapMarker* marker : s->gameObject()->GetComponentsInChildren<MapMarker>(false))
      if (marker) return false;
  return true;
}

void MissionsController::Update() {
  // The presents toy waits until the start screen is gone.
  if (!needToyInBeginningOfGame) return;
  auto* mgr = MainGameManager::obj.get();
  if (mgr && mgr->mainMenuPanel && mgr->mainMenuPanel->gameObject()->activeInHierarchy()) return;
  // Cleared before the toy is granted, so its panel is shown once.
  needToyInBeginningOfGame = false;
  keys::PurchasedToy.Set(16, 1);
  ShowToyReceived(16);
}

}  // namespace offroad
