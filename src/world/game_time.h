#pragma once
// The world clock: one day of `dayCycleInMinutes` in game time, split into a
// dawn ramp, day, a dusk ramp and night. One day factor (`test`, 0 night .. 1
// day) drives the render settings, the dust colours, the water material and
// the crickets; the lights switch on their own times, once per change.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/mathf.h"

namespace eng {
class Light;
class Material;
class MeshRenderer;
class ParticleSystem;
class Volume;
}  // namespace eng

namespace offroad {

using eng::Color;
using eng::Mathf;

class GameTime : public eng::Behaviour {
 public:
  enum class TimeOfDay { Idle = 0, SunRise = 1, SunSet = 2 };

  static inline eng::Ref<GameTime> obj;
  // Copy of _timeOfDay at the end of every frame step.
  static inline float timeOfDay = 0;

  static constexpr float Second = 1, Minute = 60, Hour = 3600, Day = 86400;
  // Where the stored clock is missing or unusable: noon of the default day.
  static constexpr float kDefaultTimeOfDay = 450;

  float dayCycleInMinutes = 15;
  float sunRise = 0.28f;  // fraction of the day; seconds after Start
  float sunSet = 0.75f;
  float skyboxBlendModifier = 14;
  float lightsOnTime = 560;
  float lightsOffTime = 220;
  float test = 0;  // the day factor
  Color ambLightMax{1, 1, 1, 0};
  Color ambLightMin{55 / 255.0f, 55 / 255.0f, 55 / 255.0f, 0};
  Color fogColorMax{212 / 255.0f, 242 / 255.0f, 254 / 255.0f, 0};
  Color fogColorMin{44 / 255.0f, 63 / 255.0f, 97 / 255.0f, 0};
  eng::Ref<eng::Light> sunLight;
  float sunLightMax = 0.75f;
  float sunLightMin = 0.05f;
  Color sunLightColorDay = Color::white, sunLightColorNight = Color::white;
  Color yellowDustColorDay = Color::white, yellowDustColorNight = Color::white;
  Color redDustColorDay = Color::white, redDustColorNight = Color::white;
  Color whiteDustColorDay = Color::white, whiteDustColorNight = Color::white;
  std::shared_ptr<eng::Material> waterMaterial;
  std::vector<eng::Ref<eng::MeshRenderer>> waterMeshRenderers;  // held for the water LOD
  float waterDayMetallic = 0.469f, waterNightMetallic = 0;
  float waterDaySmoothness = 0.6f, waterNightSmoothness = 0.623f;
  Color waterDayColor = Color::white, waterNightColor = Color::white;
  float waterDayFoamEmission = 0.9f, waterNightFoamEmission = 0.527f;
  float cricketsNightVolume = 0.12f;
  eng::Ref<eng::Volume> postProcessingVolume;
  float bloomThresholdDay = 1, bloomThresholdNight = 1;
  std::vector<std::shared_ptr<eng::Material>> emissiveMaterials;
  std::vector<eng::Ref<eng::ParticleSystem>> yellowDustColorPS, redDustColorPS, whiteDustColorPS;

  TimeOfDay _tod = TimeOfDay::Idle;
  float _dayCycleInSeconds = 900;
  float _timeOfDay = 670;  // seconds into the day; read and written by others
  std::string oclockstring;
  float oclock = 0;
  float oclockhours = 0, oclockminutes = 0;
  bool lightsOff = false, lightsOn = false;

  void Awake() override;
  void OnDestroy() override;
  void Start() override;
  void Update() override;

  bool CheckIfNeedLights() const;
  void LightsOn();
  void LightsOff();
  void BlendSkybox();

  // The stored clock made usable for a day of `day` seconds: not finite gives
  // the default, anything else is wrapped into [0, day).
  static float SanitizeStoredTime(float stored, float day);
  // "HH:MM" for seconds into a day of `day` seconds; never "24:00".
  static std::string ClockText(float timeOfDay, float day, float* hours = nullptr, float* minutes = nullptr);

  template <class V>
  void Visit(V& v) {
    v.field("dayCycleInMinutes", dayCycleInMinutes);
    v.field("sunRise", sunRise);
    v.field("sunSet", sunSet);
    v.field("skyboxBlendModifier", skyboxBlendModifier);
    v.field("lightsOnTime", lightsOnTime);
    v.field("lightsOffTime", lightsOffTime);
    v.field("ambLightMax", ambLightMax);
    v.field("ambLightMin", ambLightMin);
    v.field("fogColorMax", fogColorMax);
    v.field("fogColorMin", fogColorMin);
    v.field("sunLight", sunLight);
    v.field("sunLightMax", sunLightMax);
    v.field("sunLightMin", sunLightMin);
    v.field("sunLightColorDay", sunLightColorDay);
    v.field("sunLightColorNight", sunLightColorNight);
    v.field("yellowDustColorDay", yellowDustColorDay);
    v.field("yellowDustColorNight", yellowDustColorNight);
    v.field("redDustColorDay", redDustColorDay);
    v.field("redDustColorNight", redDustColorNight);
    v.field("whiteDustColorDay", whiteDustColorDay);
    v.field("whiteDustColorNight", whiteDustColorNight);
    v.field("waterMaterial", waterMaterial);
    v.field("waterMeshRenderers", waterMeshRenderers);
    v.field("waterDayMetallic", waterDayMetallic);
    v.field("waterNightMetallic", waterNightMetallic);
    v.field("waterDaySmoothness", waterDaySmoothness);
    v.field("waterNightSmoothness", waterNightSmoothness);
    v.field("waterDayColor", waterDayColor);
    v.field("waterNightColor", waterNightColor);
    v.field("waterDayFoamEmission", waterDayFoamEmission);
    v.field("waterNightFoamEmission", waterNightFoamEmission);
    v.field("cricketsNightVolume", cricketsNightVolume);
    v.field("postProcessingVolume", postProcessingVolume);
    v.field("bloomThresholdDay", bloomThresholdDay);
    v.field("bloomThresholdNight", bloomThresholdNight);
    v.field("emissiveMaterials", emissiveMaterials);
    v.field("yellowDustColorPS", yellowDustColorPS);
    v.field("redDustColorPS", redDustColorPS);
    v.field("whiteDustColorPS", whiteDustColorPS);
    v.field("_timeOfDay", _timeOfDay);
    v.method("LightsOn", &GameTime::LightsOn);
    v.method("LightsOff", &GameTime::LightsOff);
  }

 private:
  void ApplyBlend(float f);
  bool bloomFound_ = false;
};

}  // namespace offroad

