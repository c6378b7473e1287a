#include "missions/mission_panels.h"

#include <string>

#include "missions/boxes_controller.h"
#include "missions/mission_links.h"
#include "missions/mission_points.h"
#include "missions/missions_controller.h"
#include "platform/anim/animator.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/localization/localization.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "player_car/spawn_car.h"
#include "player_car/vehicle_upgrade_and_setup.h"
#include "shell/content_manager.h"
#include "shell/keys.h"
#include "shell/load_scene.h"
#include "shell/main_game_manager.h"
#include "shell/main_menu.h"
#include "shell/player_level_controller.h"
#include "shell/show.h"
#include "shell/sound_controller.h"
#include "shell/ui_access.h"
#include "world/map_marker.h"

namespace offroad {

ENG_REGISTER_COMPONENT(MissionInfo);
ENG_REGISTER_COMPONENT(MissionCompleted);
ENG_REGISTER_COMPONENT(MissionProgressPanel);
ENG_REGISTER_COMPONENT(MissionObject);
ENG_REGISTER_COMPONENT(MissionsPanelController);

namespace {

constexpr float kTypingSeconds = 5;

template <class T>
void Show(const eng::Ref<T>& r, bool shown) {
  if constexpr (std::is_same_v<T, eng::GameObject>) {
    offroad::Show(r.get(), shown);
  } else {
    if (r) r->gameObject()->SetActive(shown);
  }
}

void SetColor(eng::Graphic* g, const eng::Color& c) {
  if (g) g->color = c;
}

// Upper case for the scripts the tables use (Latin and Cyrillic); other
// characters stay as they are.
std::string ToUpper(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out += char(c >= 'a' && c <= 'z' ? c - 32 : c);
    } else if ((c == 0xD0 || c == 0xD1) && i + 1 < s.size()) {
      unsigned cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
      if (cp >= 0x430 && cp <= 0x44F) cp -= 0x20;
      else if (cp >= 0x450 && cp <= 0x45F) cp -= 0x50;
      out += char(0xC0 | (cp >> 6));
      out += char(0x80 | (cp & 0x3F));
      ++i;
    } else {
      out += char(c);
    }
  }
  return out;
}

// The first n code points of a UTF-8 text.
std::string Prefix(const std::string& s, size_t n) {
  size_t i = 0, count = 0;
  while (i < s.size() && count < n) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    ++count;
  }
  return s.substr(0, std::min(i, s.size()));
}
size_t CodePoints(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

void SetText(const eng::Ref<eng::Text>& t, const std::string& v) { ui::SetText(t.get(), v); }

bool IsCarAtVenue() {
  auto* sc = SpawnCar::obj.get();
  return sc && (sc->inGarage || sc->inShop || sc->inCarService);
}

void ShowMinimapIfOn() {
  if (MainGameManager::obj && keys::Minimap.Get() == 0) Show(MainGameManager::obj->map, true);
}

std::string PresentsCount() { return std::to_string(keys::ChristmasPresentsDelivered.Get()) + "/10"; }

}  // namespace

std::string Term(std::string_view term) { return eng::Localization::GetTranslation(term); }

void ShowToyReceived(int toyIndex) {
  const Toys* toy = ContentManager::obj ? ContentManager::obj->ToyAt(toyIndex) : nullptr;
  auto* mgr = MainGameManager::obj.get();
  if (!toy || !mgr || !mgr->toyReceivedPanel) return;
  eng::GameObject* panel = mgr->toyReceivedPanel.get();
  ui::SetSprite(panel->GetComponentInChildren<eng::Image>(true), toy->toySprite);
  panel->SetActive(true);
  if (SoundController::obj) SoundController::obj->PlayMissionCompleted();
  ui::SetTrigger(panel->GetComponent<eng::Animator>(), "MissionCompleted");
}

// ---- the accept panel ----

void MissionInfo::OnEnable() {
  MissionsController* mc = MissionsController::obj.get();
  const Mission* m = mc ? mc->GetMission(missionId) : nullptr;
  if (!m) return;
  const bool carService = m->employer == Employer::CarService;
  SetText(minimumLevel, carService ? "4" : "0");
  const bool space = mc->FreeTrunkSpace() >= m->BoxNeed();
  const int level = PlayerLevelController::obj ? PlayerLevelController::obj->currentLevel : 0;
  if (!space) {
    Show(notEnoughSpaceWarning, true);
    Show(acceptTaskButton, false);
    Show(levelTooLow, false);
    Show(levelInfo, false);
    SetColor(minimumLevel.get(), enoughSpace);
    SetColor(numberOfBoxes.get(), notEnoughSpace);
    SetColor(boxIcon.get(), notEnoughSpace);
  } else if (!carService || level > 2) {
    Show(acceptTaskButton, true);
    Show(notEnoughSpaceWarning, false);
    Show(levelTooLow, false);
    Show(levelInfo, false);
    SetColor(minimumLevel.get(), enoughSpace);
    SetColor(numberOfBoxes.get(), enoughSpace);
    SetColor(boxIcon.get(), enoughSpace);
  } else {
    Show(acceptTaskButton, false);
    Show(notEnoughSpaceWarning, false);
    Show(levelInfo, true);
    Show(levelTooLow, true);
    SetColor(minimumLevel.get(), notEnoughSpace);
    SetColor(numberOfBoxes.get(), enoughSpace);
    SetColor(boxIcon.get(), enoughSpace);
  }
}

void MissionInfo::AcceptMission() {
  MissionsController* mc = MissionsController::obj.get();
  const Mission* m = mc ? mc->GetMission(missionId) : nullptr;
  if (!m) return;
  if (VehicleUpgradeAndSetup::obj) VehicleUpgradeAndSetup::obj->CheckAdditives();
  auto* mgr = MainGameManager::obj.get();
  if (m->employer == Employer::Racing) {
    // The race is run in its own scene; it is paid on the way back.
    mission_links::SaveCarStateFromCar(true);
    if (mgr) mgr->SaveMissionsData();
    if (mgr && mgr->loadingMenu) {
      mgr->loadingMenu->loadRacing = true;
      mgr->loadingMenu->loadGame = false;
      mgr->loadingMenu->gameObject()->SetActive(true);
    }
    return;
  }
  mission_links::WatchInterstitialAd();
  ShowMinimapIfOn();
  const int id = missionId;
  mc->InitializeMission(id);
  StopTyping();
  gameObject()->SetActive(false);
}

eng::Routine MissionInfo::Typing(std::string text, float seconds) {
  const size_t total = CodePoints(text);
  float t = 0;
  while (t < seconds) {
    SetText(description, Prefix(text, size_t(float(total) * t / seconds)));
    co_await eng::NextFrame();
    t += eng::Time::deltaTime;
  }
  SetText(description, text);
}

void MissionInfo::TypeDescription(const std::string& text, float seconds) {
  StopTyping();
  SetText(description, "");
  typing_ = StartRoutine(Typing(text, seconds));
}

void MissionInfo::StopTyping() {
  if (typing_) StopRoutine(typing_);
  typing_ = {};
}

// ---- completion ----

void MissionsController::MissionCompletedNotification(int missionId, bool doubled) {
  const Mission* m = GetMission(missionId);
  if (!m) return;
  if (m->toyId != 0) {
    missionIdToyReward = missionId;
    needToyReward = true;
  }
  auto* mgr = MainGameManager::obj.get();
  MissionCompleted* panel = mgr ? mgr->missionCompletedPanel.get() : nullptr;
  const int k = doubled ? 2 : 1;
  if (panel) {
    panel->gameObject()->SetActive(true);
    SetText(panel->coinsReward, std::to_string(k * m->coinsReward));
    SetText(panel->gemsReward, std::to_string(k * m->gemsReward));
    SetText(panel->xpReward, std::to_string(k * m->xpReward));
    SetText(panel->descriptionText, ToUpper(Term(doubled ? "double_award_received" : "award_received")));
  }
  if (missionId == 2) {
    mission_links::SetDrivingControlsVisible(false);
    if (panel && mgr) panel->nextTutorialPanel = mgr->introTutorialPanel5;
    if (Mission* next = GetMission(3)) {
      if (next->startPoint) next->startPoint->SetActive(true);
      AssignMissionStartPoint(3);
    }
  } else if (missionId == 1) {
    if (panel && mgr) panel->nextTutorialPanel = mgr->introTutorialPanel4;
    if (!gasStations.empty() && gasStations[0])
      if (MapMarker* marker = gasStations[0]->gameObject()->GetComponentInChildren<MapMarker>(true))
        marker->showIndicator = false;
  }
  if (panel) ui::SetTrigger(panel->gameObject()->GetComponent<eng::Animator>(), "MissionCompleted");
  if (mgr) Show(mgr->stopCarTutorialPanel, false);
  if (SoundController::obj) SoundController::obj->PlayMissionCompleted();
}

namespace {
// The toy of a pending reward: the mission's, or the scene's when the mission
// is 0; -1 when none can be shown.
int PendingToy(const MissionsController& mc) {
  if (mc.missionIdToyReward == 0) return mc.toyRewardId;
  const Mission* m = mc.GetMission(mc.missionIdToyReward);
  return m ? m->toyId : -1;
}
}  // namespace

void MissionCompleted::AnimationEnded() { StartRoutine(ShowNewTutorialPanel()); }

eng::Routine MissionCompleted::ShowNewTutorialPanel() {
  co_await eng::Seconds(0.1f);
  if (nextTutorialPanel) {
    nextTutorialPanel->SetActive(true);
    nextTutorialPanel = nullptr;
    if (SoundController::obj) SoundController::obj->PlayPopUp();
  }
  PlayerLevelController* levels = PlayerLevelController::obj.get();
  MissionsController* mc = MissionsController::obj.get();
  if (levels && levels->CheckIfNeedLevelUp()) {
    levels->LevelUp();  // its panel shows a pending toy afterwards
  } else if (mc && mc->needToyReward) {
    ShowToyReceived(PendingToy(*mc));
    mc->needToyReward = false;
    mc->missionIdToyReward = 0;
  }
  gameObject()->SetActive(false);
}

void MissionProgressPanel::AnimationEnded() { StartRoutine(ShowNewTutorialPanel()); }

eng::Routine MissionProgressPanel::ShowNewTutorialPanel() {
  co_await eng::Seconds(0.1f);
  if (MissionsController* mc = MissionsController::obj.get(); mc && mc->needToyReward) {
    ShowToyReceived(PendingToy(*mc));
    mc->needToyReward = false;
    mc->missionIdToyReward = 0;
    mc->toyRewardId = 0;
  }
  gameObject()->SetActive(false);
}

// Every offer needs a bigger trunk than the selected car has: say so.
eng::Routine MissionsController::CheckStartPoints() {
  co_await eng::EndOfFrame();
  co_await eng::EndOfFrame();
  if (mission_links::TestDriveActive()) co_return;
  int markers = 0;
  for (MissionStartPoint* s : eng::FindObjectsOfType<MissionStartPoint>(false))
    markers += int(s->gameObject()->GetComponentsInChildren<MapMarker>(false).size());
  bool anyOnMap = false;
  for (const Mission& m : missions) anyOnMap = anyOnMap || m.onMap;
  auto* mgr = MainGameManager::obj.get();
  const bool menuShown = mgr && mgr->mainMenuPanel && mgr->mainMenuPanel->gameObject()->activeInHierarchy();
  if (anyOnMap && markers == 0 && activeMissionsIds.empty() && !IsCarAtVenue() && !menuShown) {
    mission_links::SetDrivingControlsVisible(false);
    if (mgr) {
      mgr->StopTime();
      Show(mgr->changeCarTutorialPanel, true);
    }
    mission_links::SendEvent("NotEnoughSpaceWarning");
  }
}

// ---- the task list ----

std::shared_ptr<eng::Sprite> MissionsPanelController::Icon(int employer, bool racingToo) const {
  switch (Employer(employer)) {
    case Employer::Tutorial: return tutorialIcon;
    case Employer::Office: return officeIcon;
    case Employer::Harbor: return harborIcon;
    case Employer::Citizen: return citizenIcon;
    case Employer::CarService: return carServiceIcon;
    case Employer::WaterDelivery: return waterDeliveryIcon;
    case Employer::Farmer: return farmIcon;
    case Employer::Police: return policeIcon;
    case Employer::Vinnie: return vinnieIcon;
    case Employer::SantaClaus: return santaIcon;
    case Employer::Racing: return racingToo ? racingIcon : nullptr;
  }
  return nullptr;
}

namespace {

struct Terms {
  std::string title, description;
};

// Story missions name their current step in the task list.
bool StoryTerms(int id, Terms& out) {
  auto& f = keys::LastCheckPointOnMission;
  const bool has = f.Exists(id);
  const int p = f.Get(id);
  auto set = [&](const char* t, const char* d) {
    out = {t, d};
    return true;
  };
  if (id == 2 && has) return set("go_to_laundry_title", "go_to_laundry");
  if (id == 64) {
    if (!has) return false;  // the UFO chase's own step is told by its controller
    if (p == 0) return set("mission63_checkpoint2_title", "mission63_checkpoint2_description");
    if (p == 1) return set("mission63_checkpoint3_title", "mission63_checkpoint3_description");
    if (p == 2) return set("mission63_checkpoint4_title", "mission63_checkpoint4_description");
  }
  if (id == 65 && has) {
    if (p == 0) return set("mission64_checkpoint1_title", "mission64_checkpoint1_description");
    if (p == 1) return set("mission64_checkpoint2_title", "mission64_checkpoint2_description");
    if (p == 2) return set("mission64_checkpoint3_title", "mission64_checkpoint3_description");
  }
  if (id == 66 && has) return set("mission65_checkpoint1_title", "mission65_checkpoint1_description");
  if ((id == 67 || id == 68) && has && p == 2) return set("mission65_checkpoint1_title", "mission64_checkpoint3_description");
  return false;
}

void FillReward(MissionObject* row, const Mission& m) {
  Show(row->collectibleMissionParent, m.collectibleMission);
  Show(row->rewardParent, !m.collectibleMission);
  if (m.collectibleMission) {
    SetText(row->collectiblesDeliveredText, PresentsCount());
  } else {
    SetText(row->coins, std::to_string(m.coinsReward));
    SetText(row->gems, std::to_string(m.gemsReward));
    SetText(row->xp, std::to_string(m.xpReward));
  }
}

}  // namespace

void MissionsPanelController::OnEnable() {
  for (auto& o : spawnedTitles)
    if (o) eng::Destroy(o.get());
  for (auto& o : missionObjectsActive)
    if (o) eng::Destroy(o->gameObject());
  for (auto& o : missionObjectsAvailable)
    if (o) eng::Destroy(o->gameObject());
  spawnedTitles.assign(2, nullptr);
  missionObjectsActive.clear();
  missionObjectsAvailable.clear();
  MissionsController* mc = MissionsController::obj.get();
  if (!mc) return;
  eng::Transform* parent = missionsParent.get();
  auto spawn = [&](const std::shared_ptr<eng::Prefab>& t) -> eng::GameObject* {
    return t ? eng::Instantiate(t, parent) : nullptr;
  };

  if (mc->activeMissionsIds.empty()) {
    spawnedTitles[0] = spawn(noActiveTasksTemplate);
  } else {
    spawnedTitles[0] = spawn(activeTasksTitleTemplate);
    for (int id : mc->activeMissionsIds) {
      const Mission* m = mc->GetMission(id);
      eng::GameObject* go = m ? spawn(activeMissionTemplate) : nullptr;
      MissionObject* row = go ? go->GetComponent<MissionObject>() : nullptr;
      if (!row) continue;
      missionObjectsActive.push_back(row);
      Terms terms{m->missionTitle, m->missionDescription};
      StoryTerms(id, terms);
      SetText(row->title, Term(terms.title));
      SetText(row->description, Term(terms.description));
      FillReward(row, *m);
      if (m->employer != Employer::Racing) ui::SetSprite(row->employerIcon.get(), Icon(int(m->employer), false));
    }
  }

  bool storyActive = false;
  for (int id : mc->activeMissionsIds)
    if (const Mission* m = mc->GetMission(id))
      storyActive = storyActive || m->employer == Employer::Police || m->employer == Employer::Vinnie;
  const int free = mc->FreeTrunkSpace();
  bool anyOffered = false;
  for (const Mission& m : mc->missions) anyOffered = anyOffered || m.onMap;
  if (!anyOffered) return;
  spawnedTitles[1] = spawn(availableTasksTitleTemplate);
  for (const Mission& m : mc->missions) {
    if (!m.onMap) continue;
    eng::GameObject* go = spawn(availableMissionTemplate);
    MissionObject* row = go ? go->GetComponent<MissionObject>() : nullptr;
    if (!row) continue;
    missionObjectsAvailable.push_back(row);
    SetText(row->title, Term(m.missionTitle));
    FillReward(row, m);
    ui::SetSprite(row->employerIcon.get(), Icon(int(m.employer), true));
    const bool storyRow = m.employer == Employer::Police || m.employer == Employer::Vinnie;
    const bool missionsGate = storyActive || (storyRow && !mc->activeMissionsIds.empty());
    Show(row->boxesRequirements, !missionsGate);
    Show(row->missionsRequirements, missionsGate);
    const int need = m.BoxNeed();
    SetText(row->trunkCapacity, std::to_string(need));
    const eng::Color& c = free >= need ? green : red;
    SetColor(row->trunkCapacity.get(), c);
    SetColor(row->boxIcon.get(), c);
  }
}

}  // namespace offroad
