#include "platform/render/light.h"

#include "platform/core/reflect_json.h"

namespace eng {
ENG_REGISTER_COMPONENT(Light);
}  // namespace eng
