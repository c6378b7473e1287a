/*
 * Registers TrophyBadge, whose members are all defined in its header.
 */
#include "missions/racing/trophy_badge.h"

#include "platform/core/reflect_json.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"

namespace offroad {
ENG_REGISTER_COMPONENT(TrophyBadge);
}
