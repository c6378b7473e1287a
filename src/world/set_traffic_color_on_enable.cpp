/*
 * Draws one material each time the object is enabled and gives it to every listed renderer, so the
 * painted parts match.
 */
#include "world/set_traffic_color_on_enable.h"

#include "platform/core/reflect_json.h"
#include "platform/math/random.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"

namespace offroad {

ENG_REGISTER_COMPONENT(SetTrafficColorOnEnable);

void SetTrafficColorOnEnable::OnEnable() {
  // Without materials there is nothing to index.
  if (coloredMaterials.empty()) return;
  const auto& m = coloredMaterials[size_t(eng::Random::Range(0, int(coloredMaterials.size())))];
  for (auto& r : meshesToPaint)
    if (r) r->SetSharedMaterial(m);
}

}  // namespace offroad
