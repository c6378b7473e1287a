/*
 * Builds a cone as a child of the light's object in Awake, sizes it from the component's own
 * values or else from the Light beside it, and keeps it in beam_. OnEnable and OnDisable then only
 * switch that child on and off, and do nothing until Awake has made it.
 */
#include "platform/render/volumetric_beam.h"

#include <cmath>

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/resources.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/renderer.h"

namespace eng {

void VolumetricLightBeam::Awake() {
  const Light* light = gameObject()->GetComponent<Light>();
  const float len = length > 0 ? length : (light ? light->range * 0.5f : 5.0f);
  const float angle = spotAngle > 0 ? spotAngle : (light ? light->spotAngle : 30.0f);
  // Base diameter from the full opening angle: 10 m at 30 degrees gives 2 * 10 * tan(15), about
  // 5.36 m.
  const float width = 2 * len * std::tan(Mathf::Deg2Rad * angle * 0.5f);
  GameObject* go = GameObject::Create("Beam", transform());
  go->SetLayer(gameObject()->layer());
  // The cone's tip (up) at the lamp, its base ahead of it.
  go->transform()->SetLocalRotation(Quat::Euler(-90, 0, 0));
  // Whatever the lamp's own scale, the beam keeps its size in metres.
  const Vector3 ls = transform()->lossyScale();
  // An axis scaled to almost zero keeps factor 1 instead of dividing by zero.
  auto inv = [](float v) { return std::fabs(v) > 1e-6f ? 1 / v : 1.0f; };
  // The turn about x lays the cone's y along the lamp's z, so length divides by ls.z and the third
  // axis by ls.y.
  go->transform()->SetLocalScale({width * inv(ls.x), len * inv(ls.z), width * inv(ls.y)});
  go->transform()->SetLocalPosition({0, 0, len * 0.5f * inv(ls.z)});
  go->AddComponent<MeshFilter>()->sharedMesh = Resources::Load<Mesh>("Primitives/Cone");
  auto* r = go->AddComponent<MeshRenderer>();
  auto m = std::make_shared<Material>("Unlit/Transparent");
  m->renderQueue = 3000;
  m->SetColor(color);
  r->SetSharedMaterial(m);
  r->shadowCastingMode = ShadowCastingMode::Off;
  beam_ = go;
  go->SetActive(enabled());
}

void VolumetricLightBeam::OnEnable() {
  if (beam_) beam_->SetActive(true);
}
void VolumetricLightBeam::OnDisable() {
  if (beam_) beam_->SetActive(false);
}

ENG_REGISTER_COMPONENT(VolumetricLightBeam);

}  // namespace eng
