/*
 * Advances the clock each frame and derives from it the blend value `test` and a separate decision
 * about the lights. Start must come first: it loads the stored clock and turns sunRise and sunSet
 * from fractions into seconds. Update then picks the ramp, BlendSkybox works out `test`, and
 * ApplyBlend spreads it over fog, sun, bloom, dust, ambient light, water and crickets. LightsOn
 * and LightsOff switch the emissive materials, the player's car and the traffic together.
 */
#include "world/game_time.h"

#include "player_car/player_car.h"
#include "vehicle/vehicle_controller.h"

#include <cmath>
#include <cstdio>

#include "platform/audio/audio.h"
#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "platform/core/time.h"
#include "platform/log/log.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/particles.h"
#include "platform/render/renderer.h"
#include "platform/render/settings.h"
#include "platform/render/volume.h"
#include "shell/core/keys.h"
#include "shell/sound_controller.h"
#include "world/traffic_component.h"

namespace offroad {

ENG_REGISTER_COMPONENT(GameTime);
ENG_STATIC_RESET([] {
  GameTime::obj = nullptr;
  GameTime::timeOfDay = 0;
});

namespace {
Color LerpRgb(const Color& a, const Color& b, float f) {
  return Color(a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, 1);
}
float Lerp(float a, float b, float f) { return a + (b - a) * f; }
}  // namespace

void GameTime::Awake() { obj = this; }

void GameTime::OnDestroy() {
  // Only the current holder clears the handle, so destroying an older instance leaves a newer one
  // registered.
  if (obj.get() == this) obj = nullptr;
}

float GameTime::SanitizeStoredTime(float stored, float day) {
  if (!std::isfinite(stored)) return kDefaultTimeOfDay;
  // Written as a negation so that a NaN day length lands here too; there is nothing to wrap by.
  if (!(day > 0)) return stored;
  // A clock saved under another day length, or damaged, would otherwise take
  // one day per frame (or for ever) to come back.
  float t = std::fmod(stored, day);
  // fmod keeps the sign: -100 in a day of 900 gives -100, and adding the day makes it 800.
  if (t < 0) t += day;
  // A tiny negative remainder plus the day can round to exactly `day`, which is outside the range,
  // so it becomes 0.
  return t >= day ? 0.0f : t;
}

std::string GameTime::ClockText(float t, float day, float* hoursOut, float* minutesOut) {
  // For t = 253.125 in a day of 900 the clock is 6.75, which reads 06:45.
  float clock = day > 0 && std::isfinite(t) ? t / day * 24.0f : 0.0f;
  float hours = std::floor(clock);
  float minutes = std::floor((clock - hours) * 60.0f);
  // The last instant of the day rounds up in float; it reads 23:59, not 24:00.
  if (hours >= 24) hours = 23, minutes = 59;
  if (hours < 0) hours = 0, minutes = 0;
  minutes = Mathf::Clamp(minutes, 0.0f, 59.0f);
  if (hoursOut) *hoursOut = hours;
  if (minutesOut) *minutesOut = minutes;
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d:%02d", int(hours), int(minutes));
  return buf;
}

void GameTime::Start() {
  if (!(dayCycleInMinutes > 0) || !std::isfinite(dayCycleInMinutes)) {
    eng::Log::Warning("GameTime: dayCycleInMinutes must be above 0; using 15");
    dayCycleInMinutes = 15;
  }
  _tod = TimeOfDay::Idle;
  _dayCycleInSeconds = dayCycleInMinutes * 60;
  _timeOfDay = SanitizeStoredTime(keys::GameTimeOfDay.Get(), _dayCycleInSeconds);
  eng::Volume* volume = postProcessingVolume.get();
  bloomFound_ = volume && volume->profile.TryGetBloom();
  if (eng::RenderSettings::skybox) eng::RenderSettings::skybox->SetFloat("_Blend", 0);
  // 0.28 and 0.75 of a 900 second day become 252 and 675. The fields are overwritten, so running
  // Start twice would scale them twice.
  sunRise *= _dayCycleInSeconds;
  sunSet *= _dayCycleInSeconds;
  BlendSkybox();
  oclockstring = ClockText(_timeOfDay, _dayCycleInSeconds, &oclockhours, &oclockminutes);
}

void GameTime::BlendSkybox() {
  switch (_tod) {
    case TimeOfDay::Idle:
      test = 0;
      break;
    case TimeOfDay::SunRise:
      // With a modifier of 14 and a 900 second day the ramp lasts 900 / 14, about 64 seconds: 0
      // until 252, 1 from about 316. The clamp also keeps the hours after midnight at 0.
      test = Mathf::Clamp((_timeOfDay - sunRise) / _dayCycleInSeconds * skyboxBlendModifier, 0.0f, 1.0f);
      break;
    case TimeOfDay::SunSet:
      // The same slope downwards: 1 at 675, 0 from about 739 until midnight, where the sunrise
      // branch carries on with 0.
      test = Mathf::Clamp(1 - (_timeOfDay - sunSet) / _dayCycleInSeconds * skyboxBlendModifier, 0.0f, 1.0f);
      break;
  }
  if (eng::RenderSettings::skybox) eng::RenderSettings::skybox->SetFloat("_Blend", test);
}

// Joined by "or" because the lit span crosses midnight: with the defaults it runs from 560 to the
// end of the day and on to 220. Both times are seconds and, unlike sunRise and sunSet, are not
// scaled by the day length.
bool GameTime::CheckIfNeedLights() const { return _timeOfDay > lightsOnTime || _timeOfDay < lightsOffTime; }

void GameTime::LightsOn() {
  // Both flags are set here, so a direct call also keeps Update from repeating the switch.
  lightsOff = false;
  lightsOn = true;
  for (auto& m : emissiveMaterials)
    if (m) m->EnableKeyword("_EMISSION");
  if (VehicleController* car = PlayerCar::SpawnedVehicle()) {
    Lights& l = car->effects.lights;
    l.headLights.TurnOn();
    l.headLights.EmissionOn(true);
    l.rearLights.EmissionOn(false);
  }
  if (TrafficComponent::obj) TrafficComponent::obj->UpdateVehicleLights(true);
}

void GameTime::LightsOff() {
  lightsOff = true;
  lightsOn = false;
  for (auto& m : emissiveMaterials)
    if (m) m->DisableKeyword("_EMISSION");
  if (VehicleController* car = PlayerCar::SpawnedVehicle()) {
    Lights& l = car->effects.lights;
    l.headLights.TurnOff();
    l.headLights.EmissionOff(true);
    l.rearLights.EmissionOff(false);
  }
  if (TrafficComponent::obj) TrafficComponent::obj->UpdateVehicleLights(false);
}

// Expects f from 0 for night to 1 for day. LerpRgb sets alpha to 1, so the zero alpha of the
// default fog and ambient colours is not carried over.
void GameTime::ApplyBlend(float f) {
  eng::RenderSettings::fogColor = LerpRgb(fogColorMin, fogColorMax, f);
  if (eng::Light* sun = sunLight.get()) {
    sun->intensity = Lerp(sunLightMin, sunLightMax, f);
  }
  if (bloomFound_) {
    if (eng::Volume* volume = postProcessingVolume.get())
      if (eng::Bloom* bloom = volume->profile.TryGetBloom()) bloom->threshold = Lerp(bloomThresholdNight, bloomThresholdDay, f);
  }
  if (eng::Light* sun = sunLight.get()) sun->color = LerpRgb(sunLightColorNight, sunLightColorDay, f);
  auto dust = [f](const std::vector<eng::Ref<eng::ParticleSystem>>& systems, const Color& night, const Color& day) {
    for (const auto& ps : systems)
      if (ps) ps->main.startColor = Color::LerpUnclamped(night, day, f);
  };
  dust(yellowDustColorPS, yellowDustColorNight, yellowDustColorDay);
  dust(redDustColorPS, redDustColorNight, redDustColorDay);
  dust(whiteDustColorPS, whiteDustColorNight, whiteDustColorDay);
  const Color ambient = LerpRgb(ambLightMin, ambLightMax, f);
  eng::RenderSettings::SetAmbientLight(ambient);
  eng::RenderSettings::ambientEquatorColor = ambient * 0.75f;
  eng::RenderSettings::ambientGroundColor = ambient * 0.3f;
  if (waterMaterial) {
    waterMaterial->SetFloat("metallic", Lerp(waterNightMetallic, waterDayMetallic, f));
    waterMaterial->SetFloat("smoothness", Lerp(waterNightSmoothness, waterDaySmoothness, f));
    waterMaterial->SetColor("water_color", LerpRgb(waterNightColor, waterDayColor, f));
    waterMaterial->SetFloat("foam_emission", Lerp(waterNightFoamEmission, waterDayFoamEmission, f));
  }
  if (SoundController* sound = SoundController::obj.get()) {
    // Full cricketsNightVolume at f = 0, silent at f = 1.
    for (const auto& src : sound->nightCrickets)
      if (src) src->volume = cricketsNightVolume * (1 - f);
  }
}

void GameTime::Update() {
  _timeOfDay += eng::Time::deltaTime;
  // ">=": the instant of midnight belongs to the next day.
  if (_timeOfDay >= _dayCycleInSeconds) _timeOfDay -= _dayCycleInSeconds;
  // SunRise covers all the time before sunSet, including full daylight, and SunSet the rest up to
  // midnight; at exactly sunSet the previous blend is kept for a frame.
  if (_timeOfDay < sunSet) {
    _tod = TimeOfDay::SunRise;
    BlendSkybox();
  } else if (_timeOfDay > sunSet) {
    _tod = TimeOfDay::SunSet;
    BlendSkybox();
  } else {
    _tod = TimeOfDay::Idle;
  }
  // Both flags start out false, so the first Update always applies one of the two states; after
  // that only a change does.
  if (CheckIfNeedLights()) {
    if (!lightsOn) LightsOn();
  } else if (!lightsOff) {
    LightsOff();
  }
  if (_tod != TimeOfDay::Idle) ApplyBlend(test);
  oclock = _dayCycleInSeconds > 0 ? _timeOfDay / _dayCycleInSeconds * 24 : 0;
  oclockstring = ClockText(_timeOfDay, _dayCycleInSeconds, &oclockhours, &oclockminutes);
  timeOfDay = _timeOfDay;
}

}  // namespace offroad
