/*
 * Registers the CustomSteeringWheel component, which has no code beyond its header.
 */
#include "ownership/custom_steering_wheel.h"

#include "platform/core/reflect_json.h"

namespace offroad {
ENG_REGISTER_COMPONENT(CustomSteeringWheel);
}
