/*
 * Copies the position of the main camera or the created car onto a transform at each physics step,
 * choosing by the active scene's name.
 */
#include "player_car/car_rain_spawn.h"

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/world.h"
#include "player_car/spawn_car.h"

namespace offroad {
using namespace eng;

void FollowPlayer(Transform* t) {
  if (World::Get().activeScene().name == "MainMenu") {
    if (GameObject* cam = GameObject::FindWithTag("MainCamera")) t->SetPosition(cam->transform()->position());
    return;
  }
  // Until a car has been created the transform stays where it is.
  if (SpawnCar* s = SpawnCar::obj.get())
    if (GameObject* car = s->createdCar.get()) t->SetPosition(car->transform()->position());
}

void CarRainSpawn::FixedUpdate() { FollowPlayer(transform()); }

ENG_REGISTER_COMPONENT(CarRainSpawn);

}  // namespace offroad
