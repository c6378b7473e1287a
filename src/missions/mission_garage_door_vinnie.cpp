/*
 * Makes Vinnie's door solid and visible, or passable and hidden, by handing its collider to
 * SetDoorShut from the police door's file, so a change there alters both doors.
 */
#include "missions/mission_garage_door_vinnie.h"

#include "missions/mission_garage_door_police.h"

#include "platform/anim/animator.h"
#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"

namespace offroad {

ENG_REGISTER_COMPONENT(MissionGarageDoorVinnie);
// Cleared on a static reset; Awake sets it again.
ENG_STATIC_RESET([] { MissionGarageDoorVinnie::obj = nullptr; });

void MissionGarageDoorVinnie::Awake() { obj = this; }

void MissionGarageDoorVinnie::ActivateCollider() { SetDoorShut(doorCollider.get(), true); }

void MissionGarageDoorVinnie::DeactivateCollider() { SetDoorShut(doorCollider.get(), false); }

}  // namespace offroad
