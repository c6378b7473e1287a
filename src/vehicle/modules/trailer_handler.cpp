/*
 * Stores the controller and looks up the objects carrying the trailer tag.
 */
#include "vehicle/modules/trailer_handler.h"

#include "platform/core/gameobject.h"

namespace offroad {

void TrailerHandler::Initialize(VehicleController* v) {
  vc = v;
  trailerGOs = eng::GameObject::FindGameObjectsWithTag(trailersTag);
}

}  // namespace offroad
