#include "ownership/garage_camera_trigger.h"

#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "player_car/spawn_car.h"
#include "shell/core/keys.h"

namespace offroad {

ENG_REGISTER_COMPONENT(GarageCameraTrigger);
ENG_STATIC_RESET([] { GarageCameraTrigger::obj = nullptr; });

void GarageCameraTrigger::Awake() {
  obj = this;
  if (keys::InGarage.Get() == 1) {
    spawnedInGarage = true;
    if (SpawnCar::obj) SpawnCar::obj->inGarage = true;
  }
}

}  // namespace offroad
