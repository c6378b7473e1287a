#pragma once
// Turns the eight stored graphics settings into the renderer's settings:
// the shadow level picks one of four pipeline assets; the resolution level
// sets the render scale, texture mip limit, LOD bias and the world's
// particles; post-processing, bloom with HDR, fog, anisotropic filtering,
// MSAA and the target frame rate follow their own keys. A first launch
// writes the defaults.
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/signal.h"

namespace eng {
class GameObject;
class RenderPipelineAsset;
class Volume;
}  // namespace eng

namespace offroad {

class GraphicsController : public eng::Behaviour {
 public:
  static inline eng::Ref<GraphicsController> obj;
  // Raised after each application of the resolution level (the water listens).
  static inline eng::Signal<> ApplyResolutionQualityEvent;

  std::shared_ptr<eng::RenderPipelineAsset> noShadowsPipeline;
  std::shared_ptr<eng::RenderPipelineAsset> lowQualityShadowsPipeline;
  std::shared_ptr<eng::RenderPipelineAsset> mediumQualityShadowsPipeline;
  std::shared_ptr<eng::RenderPipelineAsset> highQualityShadowsPipeline;
  // Entry 0 carries the bloom; the others are the remaining effects.
  std::vector<eng::Ref<eng::Volume>> postProcessingVolume;
  int currentGraphicsResolution = 0;
  std::vector<eng::Ref<eng::GameObject>> worldParticles;
  std::shared_ptr<eng::RenderPipelineAsset> m_cachedRenderPipeline;

  void Awake() override;
  void Start() override;

  void ApplyGraphicsSettings();
  void ApplyShadowsQuality();
  void ApplyResolutionQuality();
  void ApplyPostProcessing();
  void ApplyBloom();
  void ApplyFog();
  void ApplyAnisotropicFiltering();
  void ApplyAntiAliasing();
  void ApplyFrameRate();
  void SetRenderScale(float value);

  // The render scale of a resolution level on a screen of `dpi` and `width`
  // pixels, before the pipeline's clamp.
  static float RenderScaleFor(int level, float dpi, float width);

  template <class V>
  void Visit(V& v) {
    v.field("noShadowsPipeline", noShadowsPipeline);
    v.field("lowQualityShadowsPipeline", lowQualityShadowsPipeline);
    v.field("mediumQualityShadowsPipeline", mediumQualityShadowsPipeline);
    v.field("highQualityShadowsPipeline", highQualityShadowsPipeline);
    v.field("postProcessingVolume", postProcessingVolume);
    v.field("worldParticles", worldParticles);
    v.method("ApplyGraphicsSettings", &GraphicsController::ApplyGraphicsSettings);
  }
};

}  // namespace offroad
