/*
 * Switches the door's collider object on and off for the door's animation events, keeping no state
 * of its own.
 */
#include "ownership/car_service_door.h"

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "shell/core/show.h"

namespace offroad {

ENG_REGISTER_COMPONENT(CarServiceDoor);

void CarServiceDoor::ActivateCollider() { Show(doorCollider.get(), true); }

void CarServiceDoor::DeactivateCollider() { Show(doorCollider.get(), false); }

}  // namespace offroad
