/*
 * Registers the marker component; there is nothing else to run.
 */
#include "shell/pause_panel.h"

#include "platform/core/reflect_json.h"

namespace offroad {

ENG_REGISTER_COMPONENT(PausePanel);

}  // namespace offroad
