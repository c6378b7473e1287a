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

// RenderSettings's values with every default, written once: a reset is
// `RenderSettings::state = {}`.
struct RenderSettingsState {
  bool fog = false;
  Color fogColor{0.5f, 0.5f, 0.5f, 1};
  FogMode fogMode = FogMode::ExponentialSquared;
  float fogDensity = 0.01f;
  float fogStartDistance = 0;
  float fogEndDistance = 300;
  Color ambientSkyColor{0.212f, 0.227f, 0.259f, 1};
  Color ambientEquatorColor{0.114f, 0.125f, 0.133f, 1};
  Color ambientGroundColor{0.047f, 0.043f, 0.035f, 1};
  float ambientIntensity = 1;
  std::shared_ptr<Material> skybox;
  Ref<Light> sun;
};

struct RenderSettings {
  static inline RenderSettingsState state;
  static inline bool& fog = state.fog;
  static inline Color& fogColor = state.fogColor;
  static inline FogMode& fogMode = state.fogMode;
  static inline float& fogDensity = state.fogDensity;
  static inline float& fogStartDistance = state.fogStartDistance;
  static inline float& fogEndDistance = state.fogEndDistance;
  // ambientLight is another name for the sky colour.
  static inline Color& ambientSkyColor = state.ambientSkyColor;
  static inline Color& ambientEquatorColor = state.ambientEquatorColor;
  static inline Color& ambientGroundColor = state.ambientGroundColor;
  static inline float& ambientIntensity = state.ambientIntensity;
  static inline std::shared_ptr<Material>& skybox = state.skybox;
  static inline Ref<Light>& sun = state.sun;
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

// GraphicsSettings's values with every default, written once: a reset is
// `GraphicsSettings::state = {}`.
struct GraphicsSettingsState {
  std::shared_ptr<RenderPipelineAsset> defaultRenderPipeline;
};

struct GraphicsSettings {
  static inline GraphicsSettingsState state;
  static inline std::shared_ptr<RenderPipelineAsset>& defaultRenderPipeline = state.defaultRenderPipeline;
};

enum class AnisotropicFiltering { Disable, Enable, ForceEnable };

// QualitySettings's values with every default, written once: a reset is
// `QualitySettings::state = {}`.
struct QualitySettingsState {
  std::vector<std::string> names{"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
  AnisotropicFiltering anisotropicFiltering = AnisotropicFiltering::Enable;
  float lodBias = 1;
  int globalTextureMipmapLimit = 0;
  float resolutionScalingFixedDPIFactor = 1;
  int vSyncCount = 1;
  int antiAliasing = 0;
  float shadowDistance = 150;
  std::vector<std::shared_ptr<RenderPipelineAsset>> renderPipelines;
  int level_ = 5;
};

struct QualitySettings {
  static inline QualitySettingsState state;
  static inline std::vector<std::string>& names = state.names;
  static inline AnisotropicFiltering& anisotropicFiltering = state.anisotropicFiltering;
  static inline float& lodBias = state.lodBias;
  static inline int& globalTextureMipmapLimit = state.globalTextureMipmapLimit;
  static inline float& resolutionScalingFixedDPIFactor = state.resolutionScalingFixedDPIFactor;
  static inline int& vSyncCount = state.vSyncCount;
  static inline int& antiAliasing = state.antiAliasing;
  static inline float& shadowDistance = state.shadowDistance;
  // One entry per level; null means the default pipeline.
  static inline std::vector<std::shared_ptr<RenderPipelineAsset>>& renderPipelines = state.renderPipelines;

  static int GetQualityLevel() { return level_; }
  // An index outside the names is refused with a warning.
  static bool SetQualityLevel(int index, bool applyExpensiveChanges = true);
  // The current level's asset, else the default one (null when neither).
  static std::shared_ptr<RenderPipelineAsset> renderPipeline();

 private:
  static inline int& level_ = state.level_;
};

enum class GraphicsDeviceType { Null, OpenGLCore, Vulkan, OpenGLES3, Metal };

// SystemInfo's values with every default, written once: a reset is
// `SystemInfo::state = {}`.
struct SystemInfoState {
  GraphicsDeviceType graphicsDeviceType = GraphicsDeviceType::Null;
  std::string deviceModel = "Linux";
  int systemMemorySize = 4096;  // MB
};

struct SystemInfo {
  static inline SystemInfoState state;
  static inline GraphicsDeviceType& graphicsDeviceType = state.graphicsDeviceType;
  static inline std::string& deviceModel = state.deviceModel;
  static inline int& systemMemorySize = state.systemMemorySize;
};

}  // namespace eng

ENG_ENUM_NAMES(eng::FogMode, "Linear", "Exponential", "ExponentialSquared");
ENG_ENUM_NAMES(eng::AnisotropicFiltering, "Disable", "Enable", "ForceEnable");
