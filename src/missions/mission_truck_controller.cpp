/*
 * Switches on the objects that belong to the stored mission car when the component is enabled.
 */
#include "missions/mission_truck_controller.h"

#include "missions/missions_controller.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/resources.h"
#include "platform/core/statics.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "shell/core/keys.h"

namespace offroad {

ENG_REGISTER_COMPONENT(MissionTruckController);

void MissionTruckController::OnEnable() {
  const int id = keys::MissionCarId.Get();
  for (size_t i = 0; i < truckTypes.size(); ++i) {
    // Ids count from 1: id 2 selects truckTypes[1], while 0 or an id past the list shows nothing.
    if (id != int(i) + 1) continue;
    for (auto& o : truckTypes[i].truckObjects)
      if (o) o->SetActive(true);
  }
}

}  // namespace offroad
