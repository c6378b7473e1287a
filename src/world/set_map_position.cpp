/*
 * Registers SetMapPosition as a component with the engine.
 */
#include "world/set_map_position.h"

#include "platform/core/reflect_json.h"

namespace offroad {
ENG_REGISTER_COMPONENT(SetMapPosition);
}
