#pragma once
// Scene-wide render settings, quality levels and the render-pipeline assets
// they point at. Statics, reset between tests.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "platform/core/resources.h"
#include "platform/math/mathf.h"

namespace eng {

class Material;
class Light;

enum class FogMode { Linear, Exponential, ExponentialSquared };

struct RenderSettings {
  static inline bool fog = false;
  static inline Color fogColor{0.5f, 0.5f, 0.5f, 1};
  static inline FogMode fogMode = FogMode::ExponentialSquared;
  static inline float fogDensity = 0.01f;
  static inline float fogStartDistance = 0;
  static inline float fogEndDistance = 300;
  // ambientLight is another name for the sky colour.
  static inline Color ambientSkyColor{0.212f, 0.227f, 0.259f, 1};
  static inline Color ambientEquatorColor{0.114f, 0.125f, 0.133f, 1};
  static inline Color ambientGroundColor{0.047f, 0.043f, 0.035f, 1};
  static inline float ambientIntensity = 1;
  static inline std::shared_ptr<Material> skybox;
  static inline Ref<Light> sun;
  static Color ambientLight() { return ambientSkyColor; }
  static void SetAmbientLight(const Color& c) { ambientSkyColor = c; }
};

// A render-pipeline asset: <path>.pipeline.json with these fields.
class RenderPipelineAsset : public Resource {
 public:
  float renderScale = 1;
  bool supportsHDR = true;
  int msaaSampleCount = 1;
  float shadowDistance = 50;
  template <class V>
  void Visit(V& v) {
    v.field("renderScale", renderScale);
    v.field("supportsHDR", supportsHDR);
    v.field("msaaSampleCount", msaaSampleCount);
    v.field("shadowDistance", shadowDistance);
  }
};

struct GraphicsSettings {
  static inline std::shared_ptr<RenderPipelineAsset> defaultRenderPipeline;
};

enum class AnisotropicFiltering { Disable, Enable, ForceEnable };

struct QualitySettings {
  static inline std::vector<std::string> names{"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
  static inline AnisotropicFiltering anisotropicFiltering = AnisotropicFiltering::Enable;
  static inline float lodBias = 1;
  static inline int globalTextureMipmapLimit = 0;
  static inline float resolutionScalingFixedDPIFactor = 1;
  static inline int vSyncCount = 1;
  static inline int antiAliasing = 0;
  static inline float shadowDistance = 150;
  // One entry per level; null means the default pipeline.
  static inline std::vector<std::shared_ptr<RenderPipelineAsset>> renderPipelines;

  static int GetQualityLevel() { return level_; }
  // An index outside the names is refused with a warning.
  static bool SetQualityLevel(int index, bool applyExpensiveChanges = true);
  // The current level's asset, else the default one (null when neither).
  static std::shared_ptr<RenderPipelineAsset> renderPipeline();

 private:
  friend struct QualityReset;
  static inline int level_ = 5;
};

enum class GraphicsDeviceType { Null, OpenGLCore, Vulkan, OpenGLES3, Metal };

struct SystemInfo {
  static inline GraphicsDeviceType graphicsDeviceType = GraphicsDeviceType::Null;
  static inline std::string deviceModel = "Linux";
  static inline int systemMemorySize = 4096;  // MB
};

}  // namespace eng

ENG_ENUM_NAMES(eng::FogMode, "Linear", "Exponential", "ExponentialSquared");
ENG_ENUM_NAMES(eng::AnisotropicFiltering, "Disable", "Enable", "ForceEnable");
