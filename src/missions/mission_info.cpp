/*
 * Decides whether the shown mission can be accepted, starts it, and types its text out. OnEnable
 * looks the mission up by missionId and sets the button, warnings and colours from trunk space
 * first and player level second. AcceptMission then either hands a race to the loading menu or
 * initialises the mission and hides the panel. The description is typed by a routine held in
 * typing_, which is stopped before a new text starts and before the panel closes.
 */
#include "missions/mission_info.h"

#include <string>

#include "missions/boxes_controller.h"
#include "missions/mission_links.h"
#include "missions/mission_panels.h"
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
#include "shell/core/keys.h"
#include "shell/core/show.h"
#include "shell/core/ui_access.h"
#include "shell/load_scene.h"
#include "shell/main_game_manager.h"
#include "shell/main_menu.h"
#include "shell/player_level_controller.h"
#include "shell/sound_controller.h"
#include "world/map_marker.h"

namespace offroad {

using namespace panels;

ENG_REGISTER_COMPONENT(MissionInfo);
namespace {

// The first n code points of a UTF-8 text.
std::string Prefix(const std::string& s, size_t n) {
  size_t i = 0, count = 0;
  while (i < s.size() && count < n) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length of the sequence, so a letter is not cut in half. For "aé" (3
    // bytes) n = 1 gives 1 byte and n = 2 gives 1 + 2 = 3.
    i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    ++count;
  }
  // A sequence cut off at the end of the text can carry i past the size.
  return s.substr(0, std::min(i, s.size()));
}

size_t CodePoints(const std::string& s) {
  size_t n = 0;
  // Bytes of the form 10xxxxxx continue a character and are not counted: "aé" has 3 bytes and
  // counts 2.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

void ShowMinimapIfOn() {
  // A stored 0 means the minimap is on.
  if (MainGameManager::obj && keys::Minimap.Get() == 0) Show(MainGameManager::obj->map, true);
}
}  // namespace

// ---- the accept panel ----

void MissionInfo::OnEnable() {
  MissionsController* mc = MissionsController::obj.get();
  const Mission* m = mc ? mc->GetMission(missionId) : nullptr;
  if (!m) return;
  const bool carService = m->employer == Employer::CarService;
  SetText(minimumLevel, carService ? "4" : "0");
  const bool space = mc->FreeTrunkSpace() >= m->BoxNeed();
  // Without a level controller the level is 0, which refuses a car service mission.
  const int level = PlayerLevelController::obj ? PlayerLevelController::obj->currentLevel : 0;
  // Space is tested before level, so a player who lacks both sees just the space warning. The
  // three branches set the same objects and colours, since the panel may still show an earlier
  // mission's state.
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
    // The missions are saved after the car's state and before the loading menu comes up.
    if (mgr) mgr->SaveMissionsData();
    if (mgr && mgr->loadingMenu) {
      // Both flags are set before the menu's object goes active, so they hold when it is enabled.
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

// The text is taken by value because the routine lives on after its caller's string may be gone.
eng::Routine MissionInfo::Typing(std::string text, float seconds) {
  const size_t total = CodePoints(text);
  float t = 0;
  while (t < seconds) {
    // The share of time gone gives the share of characters: 100 characters over 5 s show 25 at
    // 1.25 s.
    SetText(description, Prefix(text, size_t(float(total) * t / seconds)));
    co_await eng::NextFrame();
    t += eng::Time::deltaTime;
  }
  // Writes the full text after the last partial step, and at once when seconds is 0 or less.
  SetText(description, text);
}

void MissionInfo::TypeDescription(const std::string& text, float seconds) {
  StopTyping();
  SetText(description, "");
  typing_ = StartRoutine(Typing(text, seconds));
}

void MissionInfo::StopTyping() {
  if (typing_) StopRoutine(typing_);
  // The handle is emptied, so a second call has nothing to stop.
  typing_ = {};
}

}  // namespace offroad
