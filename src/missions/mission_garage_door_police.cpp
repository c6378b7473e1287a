#include "missions/mission_garage_door_police.h"

#include "platform/anim/animator.h"
#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"

namespace offroad {

ENG_REGISTER_COMPONENT(MissionGarageDoorPolice);
ENG_STATIC_RESET([] { MissionGarageDoorPolice::obj = nullptr; });

void MissionGarageDoorPolice::Awake() { obj = this; }

void MissionGarageDoorPolice::ActivateCollider() {
  if (doorCollider) doorCollider->SetEnabled(true);
}

void MissionGarageDoorPolice::DeactivateCollider() {
  if (doorCollider) doorCollider->SetEnabled(false);
}

}  // namespace offroad
