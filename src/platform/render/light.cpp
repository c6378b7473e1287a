#include "platform/render/light.h"
#include "platform/render/volume.h"

#include "platform/core/reflect_json.h"

namespace eng {
ENG_REGISTER_COMPONENT(Light);
ENG_REGISTER_COMPONENT(Volume);
}  // namespace eng
