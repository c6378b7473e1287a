#include "missions/missions_controller.h"

#include <algorithm>

#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"

namespace offroad {

ENG_REGISTER_COMPONENT(MissionsController);
ENG_STATIC_RESET([] { MissionsController::obj = nullptr; });

void MissionsController::Awake() { obj = this; }

bool MissionsController::IsMissionActive(int id) const {
  return std::find(activeMissionsIds.begin(), activeMissionsIds.end(), id) != activeMissionsIds.end();
}

// The missions sub-record codec and the mission table fill this in.
void MissionsController::LoadMissionsData() {}

}  // namespace offroad
