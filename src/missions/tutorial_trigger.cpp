/*
 * Reacts to the car entering and leaving a trigger zone that sits under a mission's start or
 * destination. OnEnable looks for both kinds of point among the parents. Entering shows the
 * stop-the-car hint if this trigger asks for it and ends the waving; leaving hides the hint and
 * starts the waving again. car_ filters the collider events and decides which of them count.
 */
#include "missions/tutorial_trigger.h"

#include <algorithm>

#include "missions/boxes_controller.h"
#include "missions/mission_destination.h"
#include "missions/mission_info.h"
#include "missions/mission_links.h"
#include "missions/mission_panels.h"
#include "missions/mission_points.h"
#include "missions/mission_start_point.h"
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

namespace offroad {

using namespace points;

ENG_REGISTER_COMPONENT(TutorialTrigger);

// ---- tutorial trigger ----

void TutorialTrigger::OnEnable() {
  missionDestination = GetComponentInParent<MissionDestination>();
  missionStart = GetComponentInParent<MissionStartPoint>();
}

void TutorialTrigger::SetWaving(bool waving) {
  // Either reference may be null, and then its character is left out. The qualified name is needed
  // to reach the free function, which this method would otherwise hide.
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
  // Hidden without asking stopCarPanel; for a trigger that did not show the hint this changes
  // nothing of its own.
  if (MainGameManager* mgr = Manager()) Show(mgr->stopCarTutorialPanel.get(), false);
  SetWaving(true);
}

}  // namespace offroad
