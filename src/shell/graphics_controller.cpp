/*
 * Reads the stored graphics levels and writes them into the engine's global settings, the pipeline
 * asset and the scene's volumes and particles. Start writes first-launch values if needed and then
 * applies everything; later callers change keys and call ApplyGraphicsSettings or a single step.
 * The pipeline asset is shared state: the shadow step selects it, and the render scale, HDR and
 * MSAA steps modify it in place.
 */
#include "shell/graphics_controller.h"

#include <algorithm>

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "platform/log/log.h"
#include "platform/render/screen.h"
#include "platform/render/settings.h"
#include "platform/render/volume.h"
#include "shell/core/keys.h"
#include "shell/core/show.h"

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(GraphicsController);
// Statics outlive the scene's objects, so the reset drops both the instance and the event's
// listeners.
ENG_STATIC_RESET([] {
  GraphicsController::obj = nullptr;
  GraphicsController::ApplyResolutionQualityEvent.Clear();
});

void GraphicsController::Awake() { obj = this; }

void GraphicsController::Start() {
  // Any stored value but 1 counts as a first launch. The values chosen are low shadows, full
  // resolution, one MSAA sample, forced anisotropic filtering and 60 fps; the other three settings
  // are left untouched.
  if (keys::FirstGameLaunch.Get() != 1) {
    keys::FirstGameLaunch.Set(1);
    keys::ShadowsQuality.Set(2);
    keys::GraphicsResolution.Set(0);
    keys::Antialiasing.Set(1);
    keys::Aniso.Set(0);
    keys::Framerate.Set(1);
  }
  currentGraphicsResolution = keys::GraphicsResolution.Get();
  ApplyGraphicsSettings();
}

void GraphicsController::ApplyGraphicsSettings() {
  // Shadows go first because they choose the asset that the bloom and antialiasing steps then
  // write to; run later, the new asset would miss those values.
  ApplyShadowsQuality();
  ApplyResolutionQuality();
  ApplyPostProcessing();
  ApplyBloom();
  ApplyFog();
  ApplyAnisotropicFiltering();
  ApplyAntiAliasing();
  ApplyFrameRate();
}

void GraphicsController::ApplyShadowsQuality() {
  std::shared_ptr<RenderPipelineAsset> asset;
  switch (keys::ShadowsQuality.Get()) {
    case 0: asset = highQualityShadowsPipeline; break;
    case 1: asset = mediumQualityShadowsPipeline; break;
    case 2: asset = lowQualityShadowsPipeline; break;
    // Level 3 and any unknown value mean no shadows.
    default: asset = noShadowsPipeline; break;
  }
  GraphicsSettings::defaultRenderPipeline = asset;
  const int level = QualitySettings::GetQualityLevel();
  auto& perLevel = QualitySettings::renderPipelines;
  // The list may be shorter than the number of quality levels; it is grown so the current level
  // has a slot to hold the asset.
  if (perLevel.size() < QualitySettings::names.size()) perLevel.resize(QualitySettings::names.size());
  if (level >= 0 && size_t(level) < perLevel.size()) perLevel[size_t(level)] = asset;
}

float GraphicsController::RenderScaleFor(int level, float dpi, float width) {
  if (level == 0) return 1;
  // A screen that reports nothing counts as the desktop's 96 dots per inch.
  const float d = dpi > 0 ? dpi : 96;
  const float w = width > 0 ? width : 1;
  // Averages a density term and a width term, then scales the result down. At 400 dpi and 2400
  // pixels, 96 / 400 is raised to 0.5 and 1814 / 2400 is about 0.756, giving about 0.565.
  if (level == 1) return (std::clamp(96 / d, 0.5f, 1.0f) + 1814 / w) * 0.5f * 0.9f;
  // The same screen gets about 0.404 here, from the lower floor of 0.4 and the factor 0.7. Levels
  // 2 and above share this scale and differ only in the settings below.
  return (std::clamp(96 / d, 0.4f, 1.0f) + 1814 / w) * 0.5f * 0.7f;
}

void GraphicsController::ApplyResolutionQuality() {
  const int level = keys::GraphicsResolution.Get();
  const float dpi = Screen::dpi;
  // A 400 dpi screen gives 0.8, which level 1 reduces to 0.72.
  const float factor = dpi / 500;
  SetRenderScale(RenderScaleFor(level, dpi, float(Screen::width)));
  switch (level) {
    case 0:
      QualitySettings::globalTextureMipmapLimit = 0;
      QualitySettings::lodBias = 1.5f;
      QualitySettings::resolutionScalingFixedDPIFactor = factor;
      break;
    case 1:
      QualitySettings::globalTextureMipmapLimit = 1;
      QualitySettings::lodBias = 1.3f;
      QualitySettings::resolutionScalingFixedDPIFactor = factor * 0.9f;
      break;
    case 2:
      QualitySettings::globalTextureMipmapLimit = 1;
      QualitySettings::lodBias = 1.1f;
      QualitySettings::resolutionScalingFixedDPIFactor = factor * 0.8f;
      break;
    default:
      QualitySettings::globalTextureMipmapLimit = 1;
      QualitySettings::lodBias = 1.0f;
      QualitySettings::resolutionScalingFixedDPIFactor = factor * 0.7f;
      break;
  }
  // World particles are shown only at the two highest levels.
  const bool particles = level == 0 || level == 1;
  for (auto& p : worldParticles) Show(p.get(), particles);
  // Raised last, so listeners find the new settings already in place.
  ApplyResolutionQualityEvent.Invoke();
}

void GraphicsController::SetRenderScale(float value) {
  std::shared_ptr<RenderPipelineAsset> active = QualitySettings::renderPipeline();
  // The shadow level can swap the active pipeline, so the cached one is refreshed before it is
  // written to.
  if (m_cachedRenderPipeline != active) m_cachedRenderPipeline = active;
  if (!m_cachedRenderPipeline) {
    Log::Error("[QualityWrapper](SetRenderScale): Current Pipeline is null");
    return;
  }
  // Narrow screens can yield more than 1: 907 pixels at 400 dpi on level 1 gives 1.125, which is
  // cut to 1.
  m_cachedRenderPipeline->renderScale = std::clamp(value, 0.2f, 1.0f);
}

void GraphicsController::ApplyPostProcessing() {
  const bool on = keys::PostProcessing.Get() == 0;
  // Starts at 1 because entry 0 is switched by ApplyBloom; for this key, as for bloom and fog, 0
  // means on.
  for (size_t i = 1; i < postProcessingVolume.size(); ++i)
    if (Volume* v = postProcessingVolume[i].get()) v->SetEnabled(on);
}

void GraphicsController::ApplyBloom() {
  const bool on = keys::Bloom.Get() == 0;
  if (!postProcessingVolume.empty())
    if (Volume* v = postProcessingVolume[0].get()) v->SetEnabled(on);
  if (auto& pipe = GraphicsSettings::defaultRenderPipeline) pipe->supportsHDR = on;
}

void GraphicsController::ApplyFog() { RenderSettings::fog = keys::FogQuality.Get() == 0; }

void GraphicsController::ApplyAnisotropicFiltering() {
  QualitySettings::anisotropicFiltering =
      keys::Aniso.Get() == 0 ? AnisotropicFiltering::ForceEnable : AnisotropicFiltering::Disable;
}

void GraphicsController::ApplyAntiAliasing() {
  if (auto& pipe = GraphicsSettings::defaultRenderPipeline) pipe->msaaSampleCount = keys::Antialiasing.Get() == 0 ? 2 : 1;
}

void GraphicsController::ApplyFrameRate() {
  const int f = keys::Framerate.Get();
  Application::targetFrameRate = f == 0 ? 120 : f == 1 ? 60 : 30;
}

}  // namespace offroad
