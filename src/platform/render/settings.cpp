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
  if (skybox) RenderSettings::skybox = skybox;
  if (sun) RenderSettings::sun = sun;
}

bool QualitySettings::SetQualityLevel(int index, bool) {
  if (index < 0 || index >= int(names.size())) {
    Log::Warning("QualitySettings: no level " + std::to_string(index));
    return false;
  }
  level_ = index;
  return true;
}

std::shared_ptr<RenderPipelineAsset> QualitySettings::renderPipeline() {
  if (level_ >= 0 && size_t(level_) < renderPipelines.size() && renderPipelines[size_t(level_)])
    return renderPipelines[size_t(level_)];
  return GraphicsSettings::defaultRenderPipeline;
}

struct QualityReset {
  static void Run() {
    QualitySettings::names = {"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
    QualitySettings::anisotropicFiltering = AnisotropicFiltering::Enable;
    QualitySettings::lodBias = 1;
    QualitySettings::globalTextureMipmapLimit = 0;
    QualitySettings::resolutionScalingFixedDPIFactor = 1;
    QualitySettings::vSyncCount = 1;
    QualitySettings::antiAliasing = 0;
    QualitySettings::shadowDistance = 150;
    QualitySettings::renderPipelines.clear();
    QualitySettings::level_ = 5;
  }
};

void ResetRenderStatics() {
  RenderSettings::fog = false;
  RenderSettings::fogColor = {0.5f, 0.5f, 0.5f, 1};
  RenderSettings::fogMode = FogMode::ExponentialSquared;
  RenderSettings::fogDensity = 0.01f;
  RenderSettings::fogStartDistance = 0;
  RenderSettings::fogEndDistance = 300;
  RenderSettings::ambientSkyColor = {0.212f, 0.227f, 0.259f, 1};
  RenderSettings::ambientEquatorColor = {0.114f, 0.125f, 0.133f, 1};
  RenderSettings::ambientGroundColor = {0.047f, 0.043f, 0.035f, 1};
  RenderSettings::ambientIntensity = 1;
  RenderSettings::skybox.reset();
  RenderSettings::sun.reset();
  GraphicsSettings::defaultRenderPipeline.reset();
  QualityReset::Run();
  SystemInfo::graphicsDeviceType = GraphicsDeviceType::Null;
  SystemInfo::deviceModel = "Linux";
  SystemInfo::systemMemorySize = 4096;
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
  PipelineLoader() { Resources::RegisterLoader(typeid(RenderPipelineAsset), LoadPipeline); }
} g_pipelineLoader;
}  // namespace

}  // namespace eng
