#include "missions/mission_garage_camera_trigger.h"

#include "missions/mission_garage_entry_point.h"
#include "platform/anim/animator.h"
#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "platform/core/transform.h"

namespace offroad {

ENG_REGISTER_COMPONENT(MissionGarageCameraTrigger);
ENG_STATIC_RESET([] { MissionGarageCameraTrigger::obj = nullptr; });

void MissionGarageCameraTrigger::Awake() { obj = this; }

}  // namespace offroad
