/*
 * Applies scene settings to the global ones, selects quality levels and loads pipeline assets from
 * JSON. A waking SceneRenderSettings overwrites the global fog values, while renderPipeline()
 * looks up the current level's asset each time it is called.
 */
#include "platform/render/settings.h"

#include <fstream>
#include <sstream>

#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "platform/log/log.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/scene_settings.h"

namespace eng {

ENG_REGISTER_COMPONENT(SceneRenderSettings);

void SceneRenderSettings::Awake() {
  RenderSettings::fog = fog;
  RenderSettings::fogColor = fogColor;
  RenderSettings::fogMode = fogMode;
  RenderSettings::fogDensity = fogDensity;
  RenderSettings::fogStartDistance = fogStartDistance;
  RenderSettings::fogEndDistance = fogEndDistance;
  // An unset skybox or sun leaves the global one as it was, unlike the fog values above.
  if (skybox) RenderSettings::skybox = skybox;
  if (sun) RenderSettings::sun = sun;
}

// The second argument is ignored.
bool QualitySettings::SetQualityLevel(int index, bool) {
  if (index < 0 || index >= int(names.size())) {
    Log::Warning("QualitySettings: no level " + std::to_string(index));
    return false;
  }
  level_ = index;
  return true;
}

std::shared_ptr<RenderPipelineAsset> QualitySettings::renderPipeline() {
  // The list may be shorter than the level names, so the size is checked before indexing. With
  // level 5 and an empty list the default pipeline is returned.
  if (level_ >= 0 && size_t(level_) < renderPipelines.size() && renderPipelines[size_t(level_)])
    return renderPipelines[size_t(level_)];
  return GraphicsSettings::defaultRenderPipeline;
}

void ResetRenderStatics() {
  RenderSettings::state = {};
  GraphicsSettings::state = {};
  QualitySettings::state = {};
  SystemInfo::state = {};
}
ENG_STATIC_RESET(ResetRenderStatics);

namespace {
std::shared_ptr<Resource> LoadPipeline(const std::string& path, std::string& error) {
  return LoadJsonResource(path, ".pipeline.json", error,
                          [&](const json& j, LoadContext& ctx) -> std::shared_ptr<Resource> {
                            auto a = std::make_shared<RenderPipelineAsset>();
                            ReadValue(j, *a, ctx);
                            return a;
                          });
}
struct PipelineLoader {
  // Registers during static initialisation, through the global object below.
  PipelineLoader() { Resources::RegisterLoader(typeid(RenderPipelineAsset), LoadPipeline); }
} g_pipelineLoader;
}  // namespace

}  // namespace eng
