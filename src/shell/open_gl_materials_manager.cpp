/*
 * Zeroes three foam parameters of each listed material once, at start, unless the graphics device
 * is Vulkan; empty entries are skipped.
 */
#include "shell/open_gl_materials_manager.h"

#include "platform/core/reflect_json.h"
#include "platform/render/material.h"
#include "platform/render/settings.h"

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(OpenGLMaterialsManager);

void OpenGLMaterialsManager::Start() {
  if (SystemInfo::graphicsDeviceType == GraphicsDeviceType::Vulkan) return;
  for (auto& m : materialsToUpdate) {
    if (!m) continue;
    m->SetFloat("foam_depth", 0);
    m->SetFloat("foam_opacity", 0);
    m->SetFloat("foam_emission", 0);
  }
}

}  // namespace offroad
