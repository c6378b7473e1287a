/*
 * Registers TrafficData, which has no serialised fields, with the component system.
 */
#include "world/traffic_data.h"

#include "platform/core/reflect_json.h"

namespace offroad {
ENG_REGISTER_COMPONENT(TrafficData);
}
