/*
 * Finds the car an object belongs to by climbing the transform chain, beginning with the object's
 * own transform.
 */
#include "vehicle/utility.h"

#include "platform/core/gameobject.h"
#include "platform/core/transform.h"
#include "vehicle/vehicle_controller.h"

namespace offroad {

VehicleController* Utility::FindRootVehicle(const eng::Transform* t) {
  for (; t; t = t->parent())
    if (auto* vc = t->gameObject()->GetComponent<VehicleController>()) return vc;
  return nullptr;
}

}  // namespace offroad
