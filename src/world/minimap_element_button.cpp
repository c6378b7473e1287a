#include "world/minimap_element_button.h"

#include "platform/core/reflect_json.h"

namespace offroad {

ENG_REGISTER_COMPONENT(MinimapElementButton);

}  // namespace offroad
