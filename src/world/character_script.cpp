#include "world/character_script.h"

#include "platform/core/reflect_json.h"

namespace offroad {
ENG_REGISTER_COMPONENT(CharacterScript);
}
