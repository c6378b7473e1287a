#include "shell/vibration_settings.h"

#include "platform/core/reflect_json.h"
#include "platform/services/haptics.h"
#include "player_car/wheels_vibration_controller.h"
#include "shell/core/keys.h"

namespace offroad {

ENG_REGISTER_COMPONENT(VibrationSettings);

bool VibrationSettings::StoredOn() const { return keys::VibrationEnabled.Get() == 1; }

void VibrationSettings::Store(bool on) {
  keys::VibrationEnabled.Set(on ? 1 : 0);
  // A tap of the motor shows the player what was switched on.
  if (on) eng::IHaptics::Get().LightImpact();
  if (WheelsVibrationController* w = WheelsVibrationController::obj.get()) w->CheckVibrationEnabled();
}

}  // namespace offroad
