/*
 * Shuts or opens a garage door by switching its collider and the renderers on the collider's
 * object as one. Both methods go through SetDoorShut, which Vinnie's door calls too.
 */
#include "missions/mission_garage_door_police.h"

#include "platform/anim/animator.h"
#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "platform/core/gameobject.h"
#include "platform/render/renderer.h"

namespace offroad {

ENG_REGISTER_COMPONENT(MissionGarageDoorPolice);
ENG_STATIC_RESET([] { MissionGarageDoorPolice::obj = nullptr; });

// With several such doors, obj names the last one to awake.
void MissionGarageDoorPolice::Awake() { obj = this; }

void SetDoorShut(eng::Collider* door, bool shut) {
  // Without a collider assigned, the animation events change nothing.
  if (!door) return;
  door->SetEnabled(shut);
  // The door's panel is drawn on the collider's object: it is seen where it blocks.
  for (eng::Renderer* r : door->gameObject()->GetComponents<eng::Renderer>()) r->SetEnabled(shut);
}

void MissionGarageDoorPolice::ActivateCollider() { SetDoorShut(doorCollider.get(), true); }

void MissionGarageDoorPolice::DeactivateCollider() { SetDoorShut(doorCollider.get(), false); }

}  // namespace offroad
