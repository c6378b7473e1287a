#include "player_car/spawn_car.h"

#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "platform/log/log.h"

namespace offroad {

ENG_REGISTER_COMPONENT(SpawnCar);
ENG_STATIC_RESET([] { SpawnCar::obj = nullptr; });

void SpawnCar::Awake() { obj = this; }

// The car templates and the spawn sequence arrive with the player car.
void SpawnCar::SpawnCarAtPosition() {
  eng::Log::Info("SpawnCar: car spawned at the saved pose");
}

}  // namespace offroad
