/*
 * Destroys its own game object once it is flagged and the spawned car is far enough away; while
 * there is no car it waits with the flag kept.
 */
#include "world/character_script.h"

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "player_car/spawn_car.h"

namespace offroad {

ENG_REGISTER_COMPONENT(CharacterScript);

void CharacterScript::Update() {
  if (!needDelete || !SpawnCar::obj || !SpawnCar::obj->createdCar) return;
  const float d = eng::Vec3::Distance(SpawnCar::obj->createdCar->transform()->position(), transform()->position());
  if (d > kLeaveDistance) eng::Destroy(gameObject());
}

}  // namespace offroad
