/*
 * Registers RedCoin as a component with the engine.
 */
#include "world/red_coin.h"

#include "platform/core/reflect_json.h"

namespace offroad {
ENG_REGISTER_COMPONENT(RedCoin);
}
