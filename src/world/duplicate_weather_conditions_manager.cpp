/*
 * Switches its own game object off in Awake when the current racing level is a duplicate and
 * needRainInDuplicate is unset; without a current level it stays on.
 */
#include "world/duplicate_weather_conditions_manager.h"

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "shell/core/catalogue.h"
#include "world/water_material_manager.h"

namespace offroad {

ENG_REGISTER_COMPONENT(DuplicateWeatherConditionsManager);

void DuplicateWeatherConditionsManager::Awake() {
  const Levels* level = CurrentRacingLevel();
  if (level && level->duplicateLevel && !needRainInDuplicate) gameObject()->SetActive(false);
}

}  // namespace offroad
