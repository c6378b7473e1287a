#include "world/map_marker.h"

#include "platform/core/reflect_json.h"

namespace offroad {

ENG_REGISTER_COMPONENT(MapMarker);

}  // namespace offroad
