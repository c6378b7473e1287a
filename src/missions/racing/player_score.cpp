/*
 * Registers PlayerScore, a component that holds data and has no behaviour.
 */
#include "missions/racing/player_score.h"

#include "platform/core/reflect_json.h"
#include "platform/ui/graphic.h"

namespace offroad {
ENG_REGISTER_COMPONENT(PlayerScore);
}
