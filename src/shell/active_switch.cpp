/*
 * Forwards a scene binding's true or false to the active state of its own object.
 */
#include "shell/active_switch.h"

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"

namespace offroad {

ENG_REGISTER_COMPONENT(ActiveSwitch);

void ActiveSwitch::SetActive(bool active) { gameObject()->SetActive(active); }

}  // namespace offroad
