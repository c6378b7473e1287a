/*
 * Destroys the listed weather objects on enable unless the stored shadows quality is 0; nothing
 * here recreates them if the setting changes later.
 */
#include "world/weather_conditions_controller.h"

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/world.h"
#include "shell/core/keys.h"

namespace offroad {

ENG_REGISTER_COMPONENT(WeatherConditionsController);

void WeatherConditionsController::OnEnable() {
  if (keys::ShadowsQuality.Get() == 0) return;
  for (auto& o : weatherObjects)
    if (o) eng::Destroy(o.get());
  weatherObjects.clear();
}

}  // namespace offroad
