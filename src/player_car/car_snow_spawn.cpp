/*
 * Runs the rain's FollowPlayer on the snow's own transform every frame.
 */
#include "player_car/car_snow_spawn.h"

#include "platform/core/reflect_json.h"
#include "player_car/car_rain_spawn.h"

namespace offroad {

void CarSnowSpawn::Update() { FollowPlayer(transform()); }

ENG_REGISTER_COMPONENT(CarSnowSpawn);

}  // namespace offroad
