/*
 * Shows the big map at start if enabled, then moves the car to the spawn point when both exist.
 */
#include "world/start_big_map.h"

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/transform.h"
#include "platform/physics/physics.h"
#include "player_car/spawn_car.h"
#include "shell/core/show.h"

namespace offroad {

ENG_REGISTER_COMPONENT(StartBigMap);

void StartBigMap::Start() {
  if (!enableBigMapOnStart) return;
  Show(bigMap, true);
  SpawnCar* spawn = SpawnCar::obj.get();
  eng::GameObject* car = spawn ? spawn->createdCar.get() : nullptr;
  if (car && spawnPoint) {
    car->transform()->SetPosition(spawnPoint->position());
    // Physics takes over the new position at once instead of at its next step.
    eng::Physics::SyncTransforms();
  }
}

}  // namespace offroad
