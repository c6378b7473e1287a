/*
 * Supplies the toggle lists and the stored key, and passes a stored choice on to the input manager
 * if one exists.
 */
#include "shell/controls_type.h"

#include "platform/core/reflect_json.h"
#include "player_car/mobile_input_manager.h"
#include "shell/core/keys.h"

namespace offroad {

ENG_REGISTER_COMPONENT(ControlsType);

void ControlsType::Awake() {
  // Both lists need this order, because ValueOf and IndexOf translate positions in it.
  toggles = {steeringWheelToggle, accelerometerToggle, buttonsToggle};
  checkmarks = {steeringWheelCheckmark, accelerometerCheckmark, buttonsCheckmark};
}

const IntKey& ControlsType::Key() const { return keys::ControlsType; }

void ControlsType::Stored() {
  if (MobileInputManager* m = MobileInputManager::obj.get()) m->CheckControlsType();
}

}  // namespace offroad
