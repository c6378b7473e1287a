#include "missions/mission_garage_door_vinnie.h"

#include "platform/anim/animator.h"
#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "platform/core/transform.h"

namespace offroad {

ENG_REGISTER_COMPONENT(MissionGarageDoorVinnie);
ENG_STATIC_RESET([] { MissionGarageDoorVinnie::obj = nullptr; });
void MissionGarageDoorVinnie::Awake() { obj = this; }

}  // namespace offroad
