/*
 * Chooses between two materials for a water renderer by the distance from the player's car to this
 * object's origin. The car may not exist yet at Start, so the check looks it up again while the
 * reference is empty.
 */
#include "world/water_lod.h"

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/render/material.h"
#include "platform/core/transform.h"
#include "platform/render/renderer.h"
#include "player_car/spawn_car.h"

namespace offroad {

ENG_REGISTER_COMPONENT(WaterLod);

namespace {
eng::Transform* CarTransform() {
  SpawnCar* s = SpawnCar::obj.get();
  return s && s->createdCar ? s->createdCar->transform() : nullptr;
}
}  // namespace

void WaterLod::Start() {
  meshRenderer = gameObject()->GetComponent<eng::MeshRenderer>();
  playerCar = CarTransform();
}

void WaterLod::Update() {
  const int before = frameTimer++;
  // Values 0 to 3 return; at 4 the check runs and lastFrameTimer becomes 5, so the next runs at 9.
  if (before <= lastFrameTimer + 3) return;
  lastFrameTimer = frameTimer;
  if (!playerCar) {
    playerCar = CarTransform();
    return;
  }
  eng::MeshRenderer* r = meshRenderer.get();
  if (!r) return;
  const float d = eng::Vec3::Distance(playerCar->position(), transform()->position());
  if (d < kNearDistance) {
    // Both flags start false, so the first check sets a material whichever side the car is on.
    if (!lod0) {
      r->SetSharedMaterial(lod0Mat);
      lod0 = true;
      lod1 = false;
    }
  } else if (!lod1) {
    r->SetSharedMaterial(lod1Mat);
    lod1 = true;
    lod0 = false;
  }
}

}  // namespace offroad
