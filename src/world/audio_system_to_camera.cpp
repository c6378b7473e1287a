/*
 * Copies the position of the spawned car, or of the main camera while there is no car, onto this
 * object; without a SpawnCar it stays put.
 */
#include "world/audio_system_to_camera.h"

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "player_car/spawn_car.h"

namespace offroad {

ENG_REGISTER_COMPONENT(AudioSystemToCamera);

void AudioSystemToCamera::FixedUpdate() {
  // The counter runs 0 to 4, so a move falls on steps 1, 6, 11.
  const bool move = counter == 0;
  counter = (counter + 1) % 5;
  if (!move || !SpawnCar::obj) return;
  if (eng::GameObject* car = SpawnCar::obj->createdCar.get())
    transform()->SetPosition(car->transform()->position());
  else if (eng::Camera* cam = eng::Camera::main())
    transform()->SetPosition(cam->transform()->position());
}

}  // namespace offroad
