/*
 * Switches the flock by the car's distance from this object; while the car or the flock is
 * missing, the last state stays.
 */
#include "world/flock_trigger.h"

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/transform.h"
#include "player_car/spawn_car.h"

namespace offroad {

ENG_REGISTER_COMPONENT(FlockTrigger);

void FlockTrigger::Update() {
  eng::GameObject* flock = flockController.get();
  eng::GameObject* car = SpawnCar::obj ? SpawnCar::obj->createdCar.get() : nullptr;
  if (!flock || !car) return;
  const bool near = eng::Vec3::Distance(car->transform()->position(), transform()->position()) < float(radius);
  // SetActive is called just on a change, not every frame.
  if (near != flock->activeSelf()) flock->SetActive(near);
}

}  // namespace offroad
