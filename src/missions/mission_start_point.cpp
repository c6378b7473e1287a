/*
 * Runs a mission offer from the moment its point is enabled until the car leaves or the point is
 * switched off. OnEnable brings out the character and the cargo preview, and Update then decides
 * once whether the offer may stay, by the story rules and the free trunk space. The trigger
 * callbacks open and close the shared info panel through the game manager. CarLeft is the common
 * way out for a real exit and for a point disabled with the car still inside.
 */
#include "missions/mission_start_point.h"

#include <algorithm>

#include "missions/boxes_controller.h"
#include "missions/mission_info.h"
#include "missions/mission_links.h"
#include "missions/mission_panels.h"
#include "missions/mission_points.h"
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
#include "shell/core/keys.h"
#include "shell/core/show.h"
#include "shell/core/ui_access.h"
#include "shell/main_game_manager.h"
#include "missions/story.h"

namespace offroad {

using namespace points;

ENG_REGISTER_COMPONENT(MissionStartPoint);

// ---- start point ----

void MissionStartPoint::SpawnCharacter() {
  // A point can be enabled many times, so a character is created only when it has neither its own
  // nor one handed over by an earlier mission.
  if (!character && !inheritedCharacter && !characterName.empty()) {
    if (eng::Animator* a = CreateCharacter(characterName, characterPosition.get(), transform())) {
      character = a;
      // Under the point's parent, so it stays when the point is switched off.
      a->transform()->SetParent(transform()->parent(), true);
    }
  }
  // HideOffer and CapacityCheck may have switched the character off, so it is switched on again
  // here.
  if (character && !character->gameObject()->activeSelf()) character->gameObject()->SetActive(true);
  if (inheritedCharacter && !inheritedCharacter->gameObject()->activeSelf())
    inheritedCharacter->gameObject()->SetActive(true);
}

void MissionStartPoint::SpawnCargoPreview() {
  const Mission* m = Engine() ? Engine()->GetMission(missionId) : nullptr;
  // Without a known mission an earlier preview would show the wrong cargo, so it is removed.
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
  // Checked after the wait: a car that arrived in the same frame has already stopped the waving.
  if (!isInTrigger) SetWaving(character.get(), true);
}

void MissionStartPoint::OnEnable() {
  SpawnCharacter();
  SpawnCargoPreview();
  StartRoutine(WaveAtEndOfFrame());
}

void MissionStartPoint::OnTriggerEnter(eng::Collider* other) {
  // Enter is true for the car's first collider alone, so the panel is filled once per arrival.
  if (mission_links::TestDriveActive() || !car_.Enter(other)) return;
  MissionsController* mc = Engine();
  MainGameManager* mgr = Manager();
  const Mission* m = mc ? mc->GetMission(missionId) : nullptr;
  // Set before the checks for panel and mission, so that leaving resets the state even when no
  // panel was opened.
  isInTrigger = true;
  SetWaving(character.get(), false);
  MissionInfo* panel = mgr ? mgr->missionInfoPanel.get() : nullptr;
  if (!panel || !m) return;
  panel->missionId = missionId;
  // No icon for an employer outside the enumeration.
  ui::SetSprite(panel->employerImage.get(), mc->EmployerSprite(m->employer));
  ui::SetText(panel->title.get(), Term(m->missionTitle));
  // A presents mission shows the delivery count, such as "4/10", where other missions show their
  // reward.
  const bool presents = m->employer == Employer::SantaClaus;
  Show(panel->collectibleMissionParent.get(), presents);
  Show(panel->rewardParent.get(), !presents);
  if (presents) {
    ui::SetText(panel->collectiblesDeliveredText.get(), std::to_string(keys::ChristmasPresentsDelivered.Get()) + "/10");
  } else {
    // Completion pays twice the table's amounts.
    ui::SetText(panel->coinsReward.get(), std::to_string(2 * m->coinsReward));
    ui::SetText(panel->gemsReward.get(), std::to_string(2 * m->gemsReward));
    ui::SetText(panel->xpReward.get(), std::to_string(2 * m->xpReward));
  }
  ui::SetText(panel->numberOfBoxes.get(), std::to_string(m->BoxNeed()));
  panel->gameObject()->SetActive(true);
  panel->TypeDescription(Term(m->missionDescription), 5);
  // The manager needs no null check here, because the panel can only have come from it. The button
  // stays locked until CarLeft.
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
  // While a mission car is in use the settings button stays locked, even after the panel has
  // closed.
  if (mgr && mgr->carSettingsButton && keys::MissionCar.Get() == 0) mgr->carSettingsButton->interactable = true;
  isInTrigger = false;
}

void MissionStartPoint::OnTriggerExit(eng::Collider* other) {
  if (mission_links::TestDriveActive() || !car_.Exit(other)) return;
  CarLeft(false);
}

void MissionStartPoint::OnDisable() {
  DestroyCargoPreview();
  // A point switched off under the car closes its panel here instead of waiting for an exit event.
  if (isInTrigger) CarLeft(true);
  car_.Clear();
  capacityChecked = false;
  isInTrigger = false;
}

void MissionStartPoint::HideOffer() {
  // The characters stand outside the point's own object, so switching the point off would not hide
  // them.
  SetActive(character, false);
  SetActive(inheritedCharacter, false);
  gameObject()->SetActive(false);
}

void MissionStartPoint::CapacityCheck() {
  MissionsController* mc = Engine();
  const Mission* m = mc ? mc->GetMission(missionId) : nullptr;
  const int needed = m ? m->BoxNeed() : 0;
  // With 2 places free and 3 boxes needed the offer is hidden; an exact fit is enough. The point
  // itself stays active, and without an engine everything counts as fitting.
  const bool fits = !mc || mc->FreeTrunkSpace() >= needed;
  SetChildActive(gameObject(), "MapIndicator", fits);
  SetActive(character, fits);
  SetActive(inheritedCharacter, fits);
  SetCargoPreviewActive(fits);
  capacityChecked = true;
}

void MissionStartPoint::Update() {
  MainGameManager* mgr = Manager();
  // Repeated each frame while the car is inside, so the minimap stays hidden even if something
  // shows it again; the big map is left alone.
  if (isInTrigger && mgr && mgr->map && mgr->map->activeSelf() && !mgr->bigMap) mgr->map->SetActive(false);
  if (capacityChecked) return;
  MissionsController* mc = Engine();
  if (!mc) return;
  auto isStory = [&](int id) {
    const Mission* m = mc->GetMission(id);
    return m && story::IsStoryEmployer(m->employer);
  };
  const bool ownStory = story::IsStoryEmployer(employer);
  const auto& active = mc->activeMissionsIds;
  // An ordinary offer goes when the mission accepted last belongs to the story; a story offer goes
  // when anything is running. With two ordinary missions active, an ordinary offer therefore stays
  // and a story offer is hidden.
  if (!ownStory ? (!active.empty() && isStory(active.back())) : !active.empty()) {
    HideOffer();
    return;
  }
  CapacityCheck();
}

}  // namespace offroad
