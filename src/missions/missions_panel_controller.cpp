/*
 * Rebuilds the whole task list from the mission engine's state each time the panel is enabled;
 * rows are not updated in between by this code. OnEnable clears the previous rows, then walks the
 * active ids and after them the missions flagged as on the map. Each row is instantiated from a
 * template and filled through its MissionObject. For active rows, StoryTerms may replace the
 * mission's own text according to the stored checkpoint progress. FillReward and Icon serve both
 * kinds of row.
 */
#include "missions/missions_panel_controller.h"

#include <string>

#include "missions/boxes_controller.h"
#include "missions/mission_links.h"
#include "missions/mission_object.h"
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
#include "missions/story.h"

namespace offroad {

using namespace panels;

ENG_REGISTER_COMPONENT(MissionsPanelController);

// ---- the task list ----

std::shared_ptr<eng::Sprite> MissionsPanelController::Icon(int employer, bool racingToo) const {
  // The cast accepts any int, so a value without a case reaches the final return and gives null.
  switch (Employer(employer)) {
    case Employer::Tutorial:
      return tutorialIcon;
    case Employer::Office:
      return officeIcon;
    case Employer::Harbor:
      return harborIcon;
    case Employer::Citizen:
      return citizenIcon;
    case Employer::CarService:
      return carServiceIcon;
    case Employer::WaterDelivery:
      return waterDeliveryIcon;
    case Employer::Farmer:
      return farmIcon;
    case Employer::Police:
      return policeIcon;
    case Employer::Vinnie:
      return vinnieIcon;
    case Employer::SantaClaus:
      return santaIcon;
    case Employer::Racing:
      return racingToo ? racingIcon : nullptr;
  }
  return nullptr;
}

namespace {

std::string PresentsCount() { return std::to_string(keys::ChristmasPresentsDelivered.Get()) + "/10"; }

// Holds localization keys, not display text; OnEnable passes both through Term before showing
// them.
struct Terms {
  std::string title, description;
};

// Story missions name their current step in the task list.
bool StoryTerms(int id, Terms& out) {
  // Zero is a real progress value, so presence is asked separately, and p decides a text only
  // where has is true.
  auto& f = keys::LastCheckPointOnMission;
  const bool has = f.Exists(id);
  const int p = f.Get(id);
  // Returns true so that a branch can fill out and leave in one statement; out stays untouched on
  // every false return.
  auto set = [&](const char* t, const char* d) {
    out = {t, d};
    return true;
  };
  if (id == 2 && has) return set("go_to_laundry_title", "go_to_laundry");
  // The key number runs two ahead of the stored value here: progress 1 selects the
  // mission63_checkpoint3 texts.
  if (id == story::kPoliceStory) {
    if (!has) return false;  // the UFO chase's own step is told by its controller
    if (p == 0) return set("mission63_checkpoint2_title", "mission63_checkpoint2_description");
    if (p == 1) return set("mission63_checkpoint3_title", "mission63_checkpoint3_description");
    if (p == 2) return set("mission63_checkpoint4_title", "mission63_checkpoint4_description");
  }
  // Here the key number is one ahead instead: progress 1 selects the mission64_checkpoint2 texts.
  // A value outside 0 to 2 leaves the mission's own terms in place.
  if (id == story::kUfoHaul && has) {
    if (p == 0) return set("mission64_checkpoint1_title", "mission64_checkpoint1_description");
    if (p == 1) return set("mission64_checkpoint2_title", "mission64_checkpoint2_description");
    if (p == 2) return set("mission64_checkpoint3_title", "mission64_checkpoint3_description");
  }
  if (id == story::kScientistErrand && has) return set("mission65_checkpoint1_title", "mission65_checkpoint1_description");
  if ((id == story::kFillTankRun || id == story::kStoryFinale) && has && p == 2)
    return set("mission65_checkpoint1_title", "mission64_checkpoint3_description");
  return false;
}

// Shows exactly one of the two reward groups. The texts of the hidden group are left as they were.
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

// Destroys what the last opening spawned before the lists are cleared, since these lists are how
// the old rows are found again. This comes ahead of the controller check, so without a controller
// the panel ends up empty rather than stale.
void MissionsPanelController::OnEnable() {
  for (auto& o : spawnedTitles)
    if (o) eng::Destroy(o.get());
  for (auto& o : missionObjectsActive)
    if (o) eng::Destroy(o->gameObject());
  for (auto& o : missionObjectsAvailable)
    if (o) eng::Destroy(o->gameObject());
  // Slot 0 is the heading of the active part or its "no tasks" notice, slot 1 the heading of the
  // offers, which stays null when nothing is offered.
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
      // An id that resolves to no mission, an unset template or a template without a MissionObject
      // skips the row, not the rest of the list.
      const Mission* m = mc->GetMission(id);
      eng::GameObject* go = m ? spawn(activeMissionTemplate) : nullptr;
      MissionObject* row = go ? go->GetComponent<MissionObject>() : nullptr;
      if (!row) continue;
      missionObjectsActive.push_back(row);
      // Starts from the mission's own terms, so the result of StoryTerms can be ignored.
      Terms terms{m->missionTitle, m->missionDescription};
      StoryTerms(id, terms);
      SetText(row->title, Term(terms.title));
      SetText(row->description, Term(terms.description));
      FillReward(row, *m);
      // Icon would return null for Racing with this flag, so the call is skipped and the
      // template's own icon stays.
      if (m->employer != Employer::Racing) ui::SetSprite(row->employerIcon.get(), Icon(int(m->employer), false));
    }
  }

  bool storyActive = false;
  for (int id : mc->activeMissionsIds)
    if (const Mission* m = mc->GetMission(id))
      storyActive = storyActive || story::IsStoryEmployer(m->employer);
  const int free = mc->FreeTrunkSpace();
  bool anyOffered = false;
  for (const Mission& m : mc->missions) anyOffered = anyOffered || m.onMap;
  // Leaves before the heading is spawned, so an empty offer list shows no title.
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
    const bool storyRow = story::IsStoryEmployer(m.employer);
    // An active story mission gates every offer, while a story offer is gated by any active
    // mission. With one ordinary mission active, ordinary offers show their box need and story
    // offers show the missions requirement.
    const bool missionsGate = storyActive || (storyRow && !mc->activeMissionsIds.empty());
    Show(row->boxesRequirements, !missionsGate);
    Show(row->missionsRequirements, missionsGate);
    const int need = m.BoxNeed();
    SetText(row->trunkCapacity, std::to_string(need));
    // An exact fit counts as enough: a need of 4 with 4 free is green, with 3 free red.
    const eng::Color& c = free >= need ? green : red;
    SetColor(row->trunkCapacity.get(), c);
    SetColor(row->boxIcon.get(), c);
  }
}

}  // namespace offroad
