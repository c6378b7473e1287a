/*
 * Registers the tag component that marks the player's icon.
 */
#include "world/minimap_template_player_reference.h"

#include "platform/core/reflect_json.h"

namespace offroad {
ENG_REGISTER_COMPONENT(MinimapTemplatePlayerReference);
}
