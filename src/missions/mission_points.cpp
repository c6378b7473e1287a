#include "missions/mission_points.h"

#include <algorithm>

#include "missions/boxes_controller.h"
#include "missions/mission_garage.h"
#include "missions/mission_links.h"
#include "missions/mission_panels.h"
#include "missions/missions_controller.h"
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
#include "shell/keys.h"
#include "shell/main_game_manager.h"
#include "shell/show.h"
#include "shell/ui_access.h"

namespace offroad {

ENG_REGISTER_COMPONENT(MissionStartPoint);
ENG_REGISTER_COMPONENT(MissionCheckPoint);
ENG_REGISTER_COMPONENT(MissionDestination);
ENG_REGISTER_COMPONENT(TutorialTrigger);

namespace {

MissionsController* Engine() { return MissionsController::obj.get(); }
MainGameManager* Manager() { return MainGameManager::obj.get(); }

void SetActive(const eng::Ref<eng::GameObject>& o, bool v) {
  if (o) o->SetActive(v);
}
void SetActive(const eng::Ref<eng::Animator>& a, bool v) {
  if (a) a->gameObject()->SetActive(v);
}
void SetChildActive(eng::GameObject* go, std::string_view name, bool v) {
  if (eng::Transform* t = go->transform()->Find(name)) t->gameObject()->SetActive(v);
}

// Switches a point's own trigger, renderer and component off while the
// object stays in the world.
void DisablePointParts(eng::Behaviour* point) {
  for (auto& c : point->gameObject()->components()) {
    if (auto* r = dynamic_cast<eng::Renderer*>(c.get())) r->SetEnabled(false);
    if (auto* col = dynamic_cast<eng::Collider*>(c.get())) col->SetEnabled(false);
  }
  point->SetEnabled(false);
}

// The character template created for a point: at `pose` under `parent`.
eng::Animator* CreateCharacter(const std::string& name, eng::Transform* pose, eng::Transform* parent) {
  auto prefab = eng::Resources::Load<eng::Prefab>("Characters/" + name);
  if (!prefab) return nullptr;
  eng::GameObject* go = pose ? eng::Instantiate(*prefab, pose->position(), pose->rotation(), parent)
                             : eng::Instantiate(prefab, parent);
  if (!go) return nullptr;
  eng::Animator* a = go->GetComponent<eng::Animator>();
  if (!a) a = go->AddComponent<eng::Animator>();
  return a;
}

void DestroyPreview(std::vector<eng::Ref<eng::GameObject>>& objects) {
  for (auto& o : objects)
    if (o) eng::Destroy(o.get());
  objects.clear();
}

bool HasSlots(const std::vector<eng::Ref<eng::Transform>>& slots) {
  return std::any_of(slots.begin(), slots.end(), [](const auto& s) { return bool(s); });
}

// Shows `count` boxes of the point's cargo beside it. The preview never uses a
// car slot's override: there is no car slot here.
void SpawnPreview(std::vector<eng::Ref<eng::GameObject>>& objects, const std::vector<eng::Ref<eng::Transform>>& slots,
                  int count, const std::string& name, Employer employer) {
  DestroyPreview(objects);
  if (count <= 0 || !HasSlots(slots)) return;
  auto prefab =
      eng::Resources::Load<eng::Prefab>("Boxes/" + BoxController::GetResolvedBoxResourceName(name, employer, nullptr));
  if (!prefab) return;
  for (const auto& slot : slots) {
    if (int(objects.size()) >= count) break;
    if (!slot) continue;
    if (eng::GameObject* box = eng::Instantiate(prefab, slot.get())) {
      BoxController::SetCollidersEnabled(box, false);
      objects.push_back(box);
    }
  }
}

void ShowMinimap(bool shown) {
  if (MainGameManager* mgr = Manager()) Show(mgr->map.get(), shown);
}

}  // namespace

void SetWaving(eng::Animator* character, bool waving) {
  if (character && character->gameObject()->activeInHierarchy() && character->HasParameter("isWaving"))
    character->SetBool("isWaving", waving);
}

// The car's colliders sit on its body child; the tag is on the car's root.
bool IsVehicleCollider(eng::Collider* c) {
  if (!c) return false;
  if (c->gameObject()->CompareTag("Vehicle")) return true;
  eng::Rigidbody* rb = c->attachedRigidbody();
  return rb && rb->gameObject()->CompareTag("Vehicle");
}

bool VehicleColliders::Enter(eng::Collider* c) {
  if (!IsVehicleCollider(c)) return false;
  const bool first = !Any();
  if (std::find(inside_.begin(), inside_.end(), c) == inside_.end()) inside_.push_back(c);
  return first;
}

bool VehicleColliders::Exit(eng::Collider* c) {
  if (!IsVehicleCollider(c)) return false;
  auto it = std::find(inside_.begin(), inside_.end(), c);
  if (it == inside_.end()) return false;
  inside_.erase(it);
  return !Any();
}

bool VehicleColliders::Any() {
  std::erase_if(inside_, [](const eng::Ref<eng::Collider>& r) { return !r; });
  return !inside_.empty();
}

eng::Collider* VehicleColliders::First() { return Any() ? inside_.front().get() : nullptr; }

// ---- start point ----

void MissionStartPoint::SpawnCharacter() {
  if (!character && !inheritedCharacter && !characterName.empty()) {
    if (eng::Animator* a = CreateCharacter(characterName, characterPosition.get(), transform())) {
      character = a;
      // Under the point's parent, so it stays when the point is switched off.
      a->transform()->SetParent(transform()->parent(), true);
    }
  }
  if (character && !character->gameObject()->activeSelf()) character->gameObject()->SetActive(true);
  if (inheritedCharacter && !inheritedCharacter->gameObject()->activeSelf())
    inheritedCharacter->gameObject()->SetActive(true);
}

void CargoPoint::DestroyCargoPreview() { DestroyPreview(cargoPreviewObjects); }
bool CargoPoint::HasCargoPreviewSlots() const { return HasSlots(cargoPreviewSlots); }
void CargoPoint::ShowCargo(int count, const std::string& boxName, Employer employer) {
  SpawnPreview(cargoPreviewObjects, cargoPreviewSlots, count, boxName, employer);
}

void MissionStartPoint::SpawnCargoPreview() {
  const Mission* m = Engine() ? Engine()->GetMission(missionId) : nullptr;
  if (!m) {
    DestroyCargoPreview();
    return;
  }
  ShowCargo(m->numberOfBoxes, m->boxToActivateName, m->employer);
}
void MissionStartPoint::SetCargoPreviewActive(bool active) {
  for (auto& o : cargoPreviewObjects) SetActive(o, active);
}

eng::Routine MissionStartPoint::WaveAtEndOfFrame() {
  co_await eng::EndOfFrame();
  if (!isInTrigger) SetWaving(character.get(), true);
}

void MissionStartPoint::OnEnable() {
  SpawnCharacter();
  SpawnCargoPreview();
  StartRoutine(WaveAtEndOfFrame());
}

void MissionStartPoint::OnTriggerEnter(eng::Collider* other) {
  if (mission_links::TestDriveActive() || !car_.Enter(other)) return;
  MissionsController* mc = Engine();
  MainGameManager* mgr = Manager();
  const Mission* m = mc ? mc->GetMission(missionId) : nullptr;
  isInTrigger = true;
  SetWaving(character.get(), false);
  MissionInfo* panel = mgr ? mgr->missionInfoPanel.get() : nullptr;
  if (!panel || !m) return;
  panel->missionId = missionId;
  // No icon for an employer outside the enumeration.
  ui::SetSprite(panel->employerImage.get(), mc->EmployerSprite(m->employer));
  ui::SetText(panel->title.get(), Term(m->missionTitle));
  const bool presents = m->employer == Employer::SantaClaus;
  Show(panel->collectibleMissionParent.get(), presents);
  Show(panel->rewardParent.get(), !presents);
  if (presents) {
    ui::SetText(panel->collectiblesDeliveredText.get(),
                std::to_string(keys::ChristmasPresentsDelivered.Get()) + "/10");
  } else {
    // Completion pays twice the table's amounts.
    ui::SetText(panel->coinsReward.get(), std::to_string(2 * m->coinsReward));
    ui::SetText(panel->gemsReward.get(), std::to_string(2 * m->gemsReward));
    ui::SetText(panel->xpReward.get(), std::to_string(2 * m->xpReward));
  }
  ui::SetText(panel->numberOfBoxes.get(), std::to_string(m->BoxNeed()));
  panel->gameObject()->SetActive(true);
  panel->TypeDescription(Term(m->missionDescription), 5);
  if (mgr->carSettingsButton) mgr->carSettingsButton->interactable = false;
}

void MissionStartPoint::CarLeft(bool panelOnlyWhenPresent) {
  (void)panelOnlyWhenPresent;
  MainGameManager* mgr = Manager();
  if (mgr && keys::Minimap.Get() == 0) ShowMinimap(true);
  SetWaving(character.get(), true);
  if (mgr && mgr->missionInfoPanel) {
    mgr->missionInfoPanel->StopTyping();
    mgr->missionInfoPanel->gameObject()->SetActive(false);
  }
  if (mgr && mgr->carSettingsButton && keys::MissionCar.Get() == 0) mgr->carSettingsButton->interactable = true;
  isInTrigger = false;
}

void MissionStartPoint::OnTriggerExit(eng::Collider* other) {
  if (mission_links::TestDriveActive() || !car_.Exit(other)) return;
  CarLeft(false);
}

void MissionStartPoint::OnDisable() {
  DestroyCargoPreview();
  if (isInTrigger) CarLeft(true);
  car_.Clear();
  capacityChecked = false;
  isInTrigger = false;
}

void MissionStartPoint::HideOffer() {
  SetActive(character, false);
  SetActive(inheritedCharacter, false);
  gameObject()->SetActive(false);
}

void MissionStartPoint::CapacityCheck() {
  MissionsController* mc = Engine();
  const Mission* m = mc ? mc->GetMission(missionId) : nullptr;
  const int needed = m ? m->BoxNeed() : 0;
  const bool fits = !mc || mc->FreeTrunkSpace() >= needed;
  SetChildActive(gameObject(), "MapIndicator", fits);
  SetActive(character, fits);
  SetActive(inheritedCharacter, fits);
  SetCargoPreviewActive(fits);
  capacityChecked = true;
}

void MissionStartPoint::Update() {
  MainGameManager* mgr = Manager();
  if (isInTrigger && mgr && mgr->map && mgr->map->activeSelf() && !mgr->bigMap) mgr->map->SetActive(false);
  if (capacityChecked) return;
  MissionsController* mc = Engine();
  if (!mc) return;
  auto isStory = [&](int id) {
    const Mission* m = mc->GetMission(id);
    return m && (m->employer == Employer::Police || m->employer == Employer::Vinnie);
  };
  const bool ownStory = employer == Employer::Police || employer == Employer::Vinnie;
  const auto& active = mc->activeMissionsIds;
  if (!ownStory ? (!active.empty() && isStory(active.back())) : !active.empty()) {
    HideOffer();
    return;
  }
  CapacityCheck();
}

// ---- checkpoint ----

void MissionCheckPoint::SpawnCharacter() {
  if (characterName.empty()) return;
  eng::Animator* a = nullptr;
  if (needCharacterParent) {
    a = CreateCharacter(characterName, nullptr, characterPosition ? characterPosition.get() : transform());
    if (a && a->gameObject()->name == "UFO" && Engine()) Engine()->ufo = a->gameObject();
  } else {
    a = CreateCharacter(characterName, characterPosition.get(), transform());
    if (a) a->transform()->SetParent(transform()->parent(), true);
  }
  if (a) character = a;
}

void MissionCheckPoint::SpawnCargoPreview() { ShowCargo(numberOfBoxes, boxToActivateName, employer); }

eng::Routine MissionCheckPoint::WaveAtEndOfFrame() {
  co_await eng::EndOfFrame();
  if (character && character->hasController()) SetWaving(character.get(), true);
}

void MissionCheckPoint::OnEnable() {
  SpawnCharacter();
  SpawnCargoPreview();
  StartRoutine(WaveAtEndOfFrame());
}

void MissionCheckPoint::OnDisable() {
  car_.Clear();
  enteredCollider = nullptr;
  DestroyCargoPreview();
}

void MissionCheckPoint::OnTriggerEnter(eng::Collider* other) {
  if (car_.Enter(other)) enteredCollider = other;
}

void MissionCheckPoint::OnTriggerExit(eng::Collider* other) {
  if (car_.Exit(other)) enteredCollider = nullptr;
  else if (enteredCollider == other) enteredCollider = car_.First();
}

void MissionCheckPoint::LoadBoxes() {
  if (numberOfBoxes > 0) {
    if (BoxesController::obj) BoxesController::obj->ActivateBoxes(numberOfBoxes, employer, boxToActivateName);
    DestroyCargoPreview();
  }
}

void MissionCheckPoint::OpenTankPanel(eng::GameObject* panel) {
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
      keys::LastCheckPointOnMission.Set(64, 2);
      if (mc && mc->GetMission(64)) SetActive(mc->GetMission(64)->destinationPoint, true);
      mission_links::SaveCarStateFromCar(true);
      mission_links::MarkNeedSync();
      mission_links::ReleaseUnusedResources();
      break;
    case 3: {  // Vinnie's garage door
      DisablePointParts(this);
      if (auto* trigger = MissionGarageCameraTrigger::obj.get(); trigger && trigger->missionGarageEntryPoint) {
        trigger->missionGarageEntryPoint->CloseGarage(true);
        carSpawnPosition = trigger->missionGarageEntryPoint->pointToSaveCar;
      }
      SetChildActive(gameObject(), "TutorialPanel6Trigger", false);
      SetChildActive(gameObject(), "MapIndicator", false);
      if (missionId == 65 && mgr) Show(mgr->vinnieTutorial.get(), true);
      break;
    }
    case 4:  // unloading
      if (boxes) {
        for (auto& slot : boxes->boxes) {
          if (!slot) continue;
          if (slot->instantiatedBox) eng::Destroy(slot->instantiatedBox.get());
          slot->instantiatedBox = nullptr;
        }
        if (missionId == 68 && checkPointId == 2) {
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
  if (dontNeedStop) {
    mc->CheckPointPassed(missionId, checkPointId);
    LoadBoxes();
    return;
  }
  if (scriptedContinuation) StoryStep();
  if (needNewTask && mgr) Show(mgr->newTask.get(), true);
  const Mission* m = mc->GetMission(missionId);
  if (missionId == 67 && checkPointId == 1) {
    OpenTankPanel(mgr ? mgr->fillTankPanel.get() : nullptr);
  } else if (m && m->employer == Employer::Vinnie) {
    if (m->startPoint) {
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
  if (!dontNeedStop && mission_links::PlayerCarSpeed() > kStopSpeed) return;
  // Fires once: a point that stays on (a story step, a garage waiting for the
  // car) does not run its step again while the car stands in it.
  car_.Clear();
  enteredCollider = nullptr;
  Pass();
}

// ---- destination ----

void MissionDestination::SpawnCharacter() {
  if (characterName.empty()) return;
  if (eng::Animator* a = CreateCharacter(characterName, characterPosition.get(), transform())) {
    character = a;
    a->transform()->SetParent(transform()->parent(), true);
  }
}

eng::Routine MissionDestination::WaveAtEndOfFrame() {
  co_await eng::EndOfFrame();
  SetWaving(character.get(), true);
}

void MissionDestination::OnEnable() {
  SpawnCharacter();
  StartRoutine(WaveAtEndOfFrame());
}

void MissionDestination::OnTriggerEnter(eng::Collider* other) {
  if (car_.Enter(other)) enteredCollider = other;
}

void MissionDestination::OnTriggerExit(eng::Collider* other) {
  if (car_.Exit(other)) enteredCollider = nullptr;
  else if (enteredCollider == other) enteredCollider = car_.First();
}

void MissionDestination::Update() {
  if (!enteredCollider || mission_links::PlayerCarSpeed() > kStopSpeed) return;
  car_.Clear();
  enteredCollider = nullptr;
  MissionsController* mc = Engine();
  if (!mc) return;
  const Mission* m = mc->GetMission(missionId);
  struct Unlock {
    int mission;
    const IntKey* key;
    const char* property;
  };
  static const Unlock kUnlocks[] = {{6, &keys::HarborStatus, "HarborStatus"},
                                    {8, &keys::WaterDeliveryStatus, "WaterDeliveryStatus"},
                                    {10, &keys::CarServiceStatus, "CarServiceStatus"},
                                    {12, &keys::FarmerStatus, "FarmerStatus"},
                                    {15, &keys::RacingStatus, "RacingStatus"}};
  for (const Unlock& u : kUnlocks) {
    if (u.mission != missionId) continue;
    u.key->Set(1);
    mission_links::SetUserProperty(u.property, "available");
  }
  const bool story = (missionId >= 64 && missionId <= 68 && missionId != 66) || (m && m->employer == Employer::Vinnie);
  if (!story) {
    mc->CompleteMission(missionId);
    return;
  }
  // The story completes when the car drives out of the mission garage.
  DisablePointParts(this);
  SetChildActive(gameObject(), "TutorialPanel6Trigger", false);
  SetChildActive(gameObject(), "MapIndicator", false);
  if (MainGameManager* mgr = Manager()) Show(mgr->stopCarTutorialPanel.get(), false);
  if (auto* own = gameObject()->GetComponent<MissionGarageEntryPoint>()) own->CloseGarage(false);
  else if (auto* t = MissionGarageCameraTrigger::obj.get(); t && t->missionGarageEntryPoint)
    t->missionGarageEntryPoint->CloseGarage(false);
}

// ---- tutorial trigger ----

void TutorialTrigger::OnEnable() {
  missionDestination = GetComponentInParent<MissionDestination>();
  missionStart = GetComponentInParent<MissionStartPoint>();
}

void TutorialTrigger::SetWaving(bool waving) {
  if (missionDestination) offroad::SetWaving(missionDestination->character.get(), waving);
  if (missionStart) offroad::SetWaving(missionStart->character.get(), waving);
}

void TutorialTrigger::OnTriggerEnter(eng::Collider* other) {
  if (!car_.Enter(other)) return;
  if (stopCarPanel)
    if (MainGameManager* mgr = Manager()) Show(mgr->stopCarTutorialPanel.get(), true);
  SetWaving(false);
}

void TutorialTrigger::OnTriggerExit(eng::Collider* other) {
  if (!car_.Exit(other)) return;
  if (MainGameManager* mgr = Manager()) Show(mgr->stopCarTutorialPanel.get(), false);
  SetWaving(true);
}

}  // namespace offroad
