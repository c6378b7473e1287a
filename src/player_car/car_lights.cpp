/*
 * Registers CarLights with the component system; it adds no behaviour.
 */
#include "player_car/car_lights.h"

#include "platform/core/reflect_json.h"

namespace offroad {

ENG_REGISTER_COMPONENT(CarLights);

}  // namespace offroad
