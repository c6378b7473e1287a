/*
 * Copies the spawned car's position onto this object each frame. While the map panel is active it
 * leaves the position alone, so a pan is not overwritten.
 */
#include "world/player_on_map_indicator.h"

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/transform.h"
#include "player_car/spawn_car.h"

namespace offroad {

ENG_REGISTER_COMPONENT(PlayerOnMapIndicator);

void PlayerOnMapIndicator::Update() {
  if (mapPanel && mapPanel->activeSelf()) return;
  SpawnCar* spawn = SpawnCar::obj.get();
  eng::GameObject* car = spawn ? spawn->createdCar.get() : nullptr;
  if (car) transform()->SetPosition(car->transform()->position());
}

}  // namespace offroad
