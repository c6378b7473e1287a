/*
 * Polls the car's camera index each frame and shows one of two sound objects to match. Start finds
 * the camera changer and applies the first state; after that, Switch runs only when the index
 * differs from the one it last recorded.
 */
#include "player_car/camera_vexa_engine_sound.h"

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "player_car/camera_changer.h"
#include "shell/core/show.h"

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(Camera_Vexa_EngineSound);

void Camera_Vexa_EngineSound::Start() {
  Transform* parent = transform()->parent();
  car = parent ? parent->gameObject() : nullptr;
  if (!nvhCamera && car) {
    Transform* c = car->transform()->Find("Cameras");
    if (!c) c = car->transform()->Find("RotationFix/Cameras");
    if (c) nvhCamera = c->gameObject()->GetComponent<CameraChanger>();
  }
  // Called directly because currentCamNo may already equal the current index, and then Update
  // would never set the first state.
  Switch();
}

void Camera_Vexa_EngineSound::Update() {
  if (nvhCamera && nvhCamera->currentCamera != currentCamNo) Switch();
}

void Camera_Vexa_EngineSound::Switch() {
  if (!nvhCamera) return;
  const bool inside = nvhCamera->currentCamera == interiorCamNumber;
  Show(interior.get(), inside);
  Show(exterior.get(), !inside);
  currentCamNo = nvhCamera->currentCamera;
}

}  // namespace offroad
