/*
 * Writes the ambient colour to the global render settings on each enable; a false fog flag leaves
 * the fog settings as they were.
 */
#include "shell/lighting_setup.h"

#include "platform/core/reflect_json.h"
#include "platform/render/settings.h"

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(LightingSetup);

void LightingSetup::OnEnable() {
  RenderSettings::SetAmbientLight(ambientColor);
  if (fog) {
    RenderSettings::fogColor = fogColor;
    RenderSettings::fog = true;
  }
}

}  // namespace offroad
