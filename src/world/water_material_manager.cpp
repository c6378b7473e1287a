/*
 * Finds the stored level in the catalogue and, at Awake, gives the listed water renderers either
 * the normal material or the one for a duplicate level.
 */
#include "world/water_material_manager.h"

#include "platform/core/reflect_json.h"
#include "platform/render/material.h"
#include "platform/log/log.h"
#include "platform/render/renderer.h"
#include "shell/content_manager.h"
#include "shell/core/keys.h"

namespace offroad {

ENG_REGISTER_COMPONENT(WaterMaterialManager);

const Levels* CurrentRacingLevel() {
  ContentManager* cm = ContentManager::obj.get();
  if (!cm) return nullptr;
  // The stored index comes from the store or the cloud: checked before use.
  const int id = keys::levelID.Get();
  if (id < 0 || size_t(id) >= cm->levels.size()) {
    eng::Log::Warning("racing level " + std::to_string(id) + " is not in the catalogue");
    return nullptr;
  }
  // Points into the manager's own vector, so it must not be kept across a change to that list.
  return &cm->levels[size_t(id)];
}

void WaterMaterialManager::Awake() {
  const Levels* level = CurrentRacingLevel();
  // Without a level this is false, and the normal material is used.
  const bool duplicate = level && level->duplicateLevel;
  for (auto& r : waterMeshRenderers)
    if (r) r->SetSharedMaterial(duplicate ? duplicateWaterMaterial : waterMaterial);
}

}  // namespace offroad
