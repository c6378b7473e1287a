/*
 * Applies a level's sky, light, fog, post-processing and ambient colour from the catalogue to the
 * global render settings. Start does this for the stored levelID, and LoadLighting can be called
 * again to switch levels. A sky or profile that fails to load is logged and the earlier one stays,
 * while the fog and ambient colours come straight from the entry.
 */
#include "missions/racing/lighting_manager.h"

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/resources.h"
#include "platform/core/statics.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/settings.h"
#include "platform/render/volume.h"
#include "shell/content_manager.h"
#include "shell/core/keys.h"

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(LightingManager);
ENG_STATIC_RESET([] { LightingManager::obj = nullptr; });

void LightingManager::Awake() { obj = this; }

void LightingManager::OnDestroy() {
  if (obj.get() == this) obj = nullptr;
}

void LightingManager::Start() { LoadLighting(keys::levelID.Get()); }

void LightingManager::LoadLighting(int level) {
  ContentManager* content = ContentManager::obj;
  if (!content || content->levels.empty()) return;
  // The same fallback as LevelManager::CurrentLevel, so light and track come from one entry: with
  // 10 levels, 12 becomes 9.
  if (level < 0 || level >= int(content->levels.size())) level = int(content->levels.size()) - 1;
  const Levels& l = content->levels[size_t(level)];
  // Removes the light from the scene or from an earlier call, so that repeated loads don't pile up
  // lights.
  if (directionalLight) Destroy(directionalLight.get());
  if (auto sky = Resources::Load<Material>("Skyboxes/" + l.skyboxPath))
    RenderSettings::skybox = sky;
  else
    Log::Warning("LightingManager: no sky 'Skyboxes/" + l.skyboxPath + "'");
  if (auto light = Resources::Load<Prefab>("Light/" + l.directionalLightTemplateName)) {
    directionalLight = Instantiate(*light);
    if (directionalLight)
      if (Light* sun = directionalLight->GetComponent<Light>()) RenderSettings::sun = sun;
  } else {
    Log::Warning("LightingManager: no light 'Light/" + l.directionalLightTemplateName + "'");
  }
  RenderSettings::fogColor = l.fogColor;
  // The volume is optional; without one the profile is not even loaded.
  if (volume) {
    if (auto profile = Resources::Load<PostProcessProfile>("PostProcProfiles/" + l.volumeProfileName))
      volume->profile = profile->profile;
    else
      Log::Warning("LightingManager: no profile 'PostProcProfiles/" + l.volumeProfileName + "'");
  }
  RenderSettings::ambientSkyColor = l.ambientLightColor;
}

}  // namespace offroad
