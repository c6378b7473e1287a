/*
 * Shows the wrong-way text and the checkpoint arrow when a vehicle enters, then switches its own
 * object off, so it stays quiet until reactivated.
 */
#include "missions/racing/wrong_way_trigger.h"

#include "missions/mission_points.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "player_car/check_point_manager.h"
#include "player_car/spawn_car.h"
#include "shell/core/show.h"

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(WrongWayTrigger);

void WrongWayTrigger::Start() { checkPointManager = CheckPointManager::obj; }

void WrongWayTrigger::OnTriggerEnter(Collider* other) {
  // A car may bring several colliders; once the first has deactivated the object, later ones stop
  // here.
  if (!IsVehicleCollider(other) || !gameObject()->activeInHierarchy()) return;
  if (CheckPointManager* m = checkPointManager) {
    Show(m->wrongWayText, true);
    Show(m->checkpointArrow, true);
  }
  gameObject()->SetActive(false);
}

}  // namespace offroad
