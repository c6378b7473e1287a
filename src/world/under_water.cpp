/*
 * Lays the overlay plane under the camera each frame at a height taken from the static
 * Water::waterY, and hides it while that holds NoWaterY. The material values are written at Awake,
 * and again whenever RestoreMaterial is called through reflection.
 */
#include "world/under_water.h"

#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "world/water.h"

namespace offroad {

ENG_REGISTER_COMPONENT(UnderWater);
ENG_STATIC_RESET([] { UnderWater::obj = nullptr; });

void UnderWater::Awake() {
  obj = this;
  RestoreMaterial();
}

void UnderWater::OnDestroy() {
  // Another instance may have taken obj in its own Awake, so only the current holder clears it.
  if (obj.get() == this) obj = nullptr;
}

void UnderWater::RestoreMaterial() {
  eng::MeshRenderer* r = underwaterMesh.get();
  std::shared_ptr<eng::Material> m = r ? r->sharedMaterial() : nullptr;
  if (!m) return;
  m->SetFloat("_MinimalVisibility", underwaterMinVisibility);
  m->SetFloat("_Visibility", underwaterVisibility);
  m->SetColor("_DepthColor", underwaterColor);
}

void UnderWater::Update() {
  eng::MeshRenderer* r = underwaterMesh.get();
  if (!r) return;
  if (Water::waterY == Water::NoWaterY) {
    r->SetEnabled(false);
    return;
  }
  r->SetEnabled(true);
  eng::Camera* cam = eng::Camera::main();
  if (!cam) return;
  eng::Transform* c = cam->transform();
  const eng::Vector3 cp = c->position(), f = c->forward();
  eng::Transform* t = r->transform();
  // With waterY at 12 the plane sits at y 7. Only the camera's yaw is copied below, so looking up
  // or down does not tilt the plane.
  t->SetPosition({cp.x + 0.1f * f.x, Water::waterY - 5, cp.z + 0.1f * f.z});
  t->SetEulerAngles({-90, c->eulerAngles().y, t->eulerAngles().z});
}

}  // namespace offroad
