/*
 * Registers the component, whose enable and disable handlers are inline in its header.
 */
#include "shell/enable_events.h"

#include "platform/core/reflect_json.h"

namespace offroad {

ENG_REGISTER_COMPONENT(EnableEvents);

}  // namespace offroad
