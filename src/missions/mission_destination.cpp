/*
 * Ends a mission when the car stops inside the destination. The trigger callbacks keep track of
 * the car's colliders, and Update consumes the visit once the speed is low enough, opens up an
 * employer if this mission does so, and then takes one of two routes. An ordinary mission
 * completes at once, while a garage story only closes the garage door here and completes later,
 * when the car drives out.
 */
#include "missions/mission_destination.h"

#include <algorithm>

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

ENG_REGISTER_COMPONENT(MissionDestination);

// ---- destination ----

void MissionDestination::SpawnCharacter() {
  if (characterName.empty()) return;
  if (eng::Animator* a = CreateCharacter(characterName, characterPosition.get(), transform())) {
    character = a;
    // The character is placed beside the destination in the hierarchy, so hiding the destination
    // does not hide the character too.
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
  // The visit ends when Exit returns true. If only the remembered collider left, another one still
  // inside replaces it and the wait for a stop goes on.
  if (car_.Exit(other))
    enteredCollider = nullptr;
  else if (enteredCollider == other)
    enteredCollider = car_.First();
}

void MissionDestination::Update() {
  if (!enteredCollider || mission_links::PlayerCarSpeed() > kStopSpeed) return;
  // The visit is used up before any work is done, so a car left standing here does not complete
  // the mission again on the next frame.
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
  // Missions whose end makes a new employer available: reaching the destination of mission 8, for
  // example, stores 1 in WaterDeliveryStatus and sets the user property of that name to
  // "available". Missions not listed change nothing.
  static const Unlock kUnlocks[] = {{6, &keys::HarborStatus, "HarborStatus"},
                                    {8, &keys::WaterDeliveryStatus, "WaterDeliveryStatus"},
                                    {10, &keys::CarServiceStatus, "CarServiceStatus"},
                                    {12, &keys::FarmerStatus, "FarmerStatus"},
                                    {15, &keys::RacingStatus, "RacingStatus"}};
  // Runs before the garage branch, so a story that parks in a garage unlocks its employer on
  // arrival and not on driving out.
  for (const Unlock& u : kUnlocks) {
    if (u.mission != missionId) continue;
    u.key->Set(1);
    mission_links::SetUserProperty(u.property, "available");
  }
  // The employer takes part in the decision, but it is known only when the mission row is found;
  // without a row the id alone decides.
  const bool parksInGarage = m ? story::EndsInMissionGarage(missionId, m->employer) : story::IsGarageStory(missionId);
  if (!parksInGarage) {
    mc->CompleteMission(missionId);
    return;
  }
  // The story completes when the car drives out of the mission garage.
  DisablePointParts(this);
  SetChildActive(gameObject(), "TutorialPanel6Trigger", false);
  SetChildActive(gameObject(), "MapIndicator", false);
  if (MainGameManager* mgr = Manager()) Show(mgr->stopCarTutorialPanel.get(), false);
  // A destination that is itself a garage entry closes its own door. Otherwise the garage the
  // story currently uses is closed, and with neither nothing closes.
  if (auto* own = gameObject()->GetComponent<MissionGarageEntryPoint>())
    own->CloseGarage(false);
  else if (auto* t = MissionGarageCameraTrigger::obj.get(); t && t->missionGarageEntryPoint)
    t->missionGarageEntryPoint->CloseGarage(false);
}

}  // namespace offroad
