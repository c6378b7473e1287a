#include "missions/mission_garage_entry_point.h"

#include "platform/anim/animator.h"
#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "platform/core/transform.h"

namespace offroad {

ENG_REGISTER_COMPONENT(MissionGarageEntryPoint);

void MissionGarageEntryPoint::OpenGarage(bool) {
  garageOpened = true;
  ++openCount;
}
void MissionGarageEntryPoint::CloseGarage(bool) { ++closeCount; }

}  // namespace offroad
