/*
 * Shows what follows from the state of the missions: the completion notice, the toy panel and the
 * warning that no offer fits the car. MissionCompletedNotification fills and plays the notice, and
 * leaves a toy reward pending in the controller's fields, which PendingToy later turns into a toy
 * index. CheckStartPoints runs as a routine and compares the missions on the map with the markers
 * really shown. The small text and colour helpers are shared with the accept panel.
 */
#include "missions/mission_panels.h"

#include <string>

#include "missions/boxes_controller.h"
#include "missions/mission_links.h"
#include "missions/mission_points.h"
#include "missions/mission_start_point.h"
#include "missions/missions_controller.h"
#include "ownership/toy_received_panel.h"
#include "platform/anim/animator.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/localization/localization.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "player_car/player_car.h"
#include "player_car/vehicle_upgrade_and_setup.h"
#include "shell/content_manager.h"
#include "shell/core/keys.h"
#include "shell/load_scene.h"
#include "shell/main_game_manager.h"
#include "shell/main_menu.h"
#include "shell/player_level_controller.h"
#include "shell/core/show.h"
#include "shell/sound_controller.h"
#include "shell/core/ui_access.h"
#include "world/map_marker.h"
#include "missions/mission_completed.h"

namespace offroad {

using namespace panels;

namespace {

constexpr float kTypingSeconds = 5;
}  // namespace

namespace panels {

void SetColor(eng::Graphic* g, const eng::Color& c) {
  if (g) g->color = c;
}
}  // namespace panels

namespace {

// Upper case for the scripts the tables use (Latin and Cyrillic); other
// characters stay as they are.
std::string ToUpper(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      // In ASCII a small letter lies 32 above its capital: 'a' is 97 and 'A' is 65.
      out += char(c >= 'a' && c <= 'z' ? c - 32 : c);
    } else if ((c == 0xD0 || c == 0xD1) && i + 1 < s.size()) {
      // Five bits of the lead and six of the next byte make the code point. For "я", D1 8F gives
      // 0x44F, less 0x20 is 0x42F, written back as D0 AF.
      unsigned cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
      // The basic small letters lie 0x20 above their capitals, the extended ones 0x50: "ё" 0x451
      // becomes 0x401.
      if (cp >= 0x430 && cp <= 0x44F) cp -= 0x20;
      else if (cp >= 0x450 && cp <= 0x45F) cp -= 0x50;
      out += char(0xC0 | (cp >> 6));
      out += char(0x80 | (cp & 0x3F));
      // Skips the second byte, which has been used.
      ++i;
    } else {
      // Longer sequences pass through byte by byte; their later bytes are below 0xC0 and cannot be
      // taken for D0 or D1.
      out += char(c);
    }
  }
  return out;
}

}  // namespace

namespace panels {

void SetText(const eng::Ref<eng::Text>& t, const std::string& v) { ui::SetText(t.get(), v); }
}  // namespace panels

namespace {

bool IsCarAtVenue() { return PlayerCar::InVenue(); }

}  // namespace

std::string Term(std::string_view term) { return eng::Localization::GetTranslation(term); }

void ShowToyReceived(int toyIndex) {
  const Toys* toy = ContentManager::obj ? ContentManager::obj->ToyAt(toyIndex) : nullptr;
  auto* mgr = MainGameManager::obj.get();
  if (!toy || !mgr || !mgr->toyReceivedPanel) return;
  eng::GameObject* panel = mgr->toyReceivedPanel.get();
  // The picture goes in before the panel is switched on, so an earlier toy's does not show first.
  ToyReceivedPanel::ShowPicture(panel, toyIndex);
  panel->SetActive(true);
  if (SoundController::obj) SoundController::obj->PlayMissionCompleted();
  ui::SetTrigger(panel->GetComponent<eng::Animator>(), "MissionCompleted");
}

// ---- completion ----

void MissionsController::MissionCompletedNotification(int missionId, bool doubled) {
  const Mission* m = GetMission(missionId);
  if (!m) return;
  // A toyId of 0 means no toy. The reward is just noted here and is not shown by this method.
  if (m->toyId != 0) {
    missionIdToyReward = missionId;
    needToyReward = true;
  }
  auto* mgr = MainGameManager::obj.get();
  MissionCompleted* panel = mgr ? mgr->missionCompletedPanel.get() : nullptr;
  // Doubling changes the numbers shown: 50 coins read as 100. Nothing is paid out here.
  const int k = doubled ? 2 : 1;
  if (panel) {
    panel->gameObject()->SetActive(true);
    SetText(panel->coinsReward, std::to_string(k * m->coinsReward));
    SetText(panel->gemsReward, std::to_string(k * m->gemsReward));
    SetText(panel->xpReward, std::to_string(k * m->xpReward));
    SetText(panel->descriptionText, ToUpper(Term(doubled ? "double_award_received" : "award_received")));
  }
  // Missions 1 and 2 are tutorial steps: each names the panel that follows the notice. Mission 2
  // also hides the driving controls and opens mission 3's start point.
  if (missionId == 2) {
    mission_links::SetDrivingControlsVisible(false);
    if (panel && mgr) panel->nextTutorialPanel = mgr->introTutorialPanel5;
    if (Mission* next = GetMission(3)) {
      // The point is switched on before mission 3 is assigned to it.
      if (next->startPoint) next->startPoint->SetActive(true);
      AssignMissionStartPoint(3);
    }
  } else if (missionId == 1) {
    if (panel && mgr) panel->nextTutorialPanel = mgr->introTutorialPanel4;
    // The first gas station's marker stops pointing the way. It is searched for among inactive
    // children too.
    if (!gasStations.empty() && gasStations[0])
      if (MapMarker* marker = gasStations[0]->gameObject()->GetComponentInChildren<MapMarker>(true))
        marker->showIndicator = false;
  }
  // Played after the texts and the next tutorial panel are set, so the notice starts with its
  // contents ready.
  if (panel) ui::SetTrigger(panel->gameObject()->GetComponent<eng::Animator>(), "MissionCompleted");
  if (mgr) Show(mgr->stopCarTutorialPanel, false);
  if (SoundController::obj) SoundController::obj->PlayMissionCompleted();
}

namespace panels {

// The toy of a pending reward: the mission's, or the scene's when the mission
// is 0; -1 when none can be shown.
int PendingToy(const MissionsController& mc) {
  // A mission id of 0 stands for a toy given by the scene, whose index is kept apart in
  // toyRewardId.
  if (mc.missionIdToyReward == 0) return mc.toyRewardId;
  const Mission* m = mc.GetMission(mc.missionIdToyReward);
  return m ? m->toyId : -1;
}
}  // namespace panels

// Every offer needs a bigger trunk than the selected car has: say so.
eng::Routine MissionsController::CheckStartPoints() {
  // Waits for two frame ends, so start points and markers switched on meanwhile are counted.
  co_await eng::EndOfFrame();
  co_await eng::EndOfFrame();
  if (mission_links::TestDriveActive()) co_return;
  int markers = 0;
  // Inactive start points and markers are left out: the count is of what the player can find. A
  // single marker is enough to prevent the warning.
  for (MissionStartPoint* s : eng::FindObjectsOfType<MissionStartPoint>(false))
    markers += int(s->gameObject()->GetComponentsInChildren<MapMarker>(false).size());
  bool anyOnMap = false;
  for (const Mission& m : missions) anyOnMap = anyOnMap || m.onMap;
  auto* mgr = MainGameManager::obj.get();
  const bool menuShown = mgr && mgr->mainMenuPanel && mgr->mainMenuPanel->gameObject()->activeInHierarchy();
  // The warning needs missions on the map, no marker for them and no active mission. At a venue or
  // under the main menu it is held back.
  if (anyOnMap && markers == 0 && activeMissionsIds.empty() && !IsCarAtVenue() && !menuShown) {
    mission_links::SetDrivingControlsVisible(false);
    if (mgr) {
      // Time stands still while the panel asks the player to change cars.
      mgr->StopTime();
      Show(mgr->changeCarTutorialPanel, true);
    }
    // Sent even when there is no manager to show the panel.
    mission_links::SendEvent("NotEnoughSpaceWarning");
  }
}
}  // namespace offroad
