/*
 * Registers the CustomWheels component, which has no code beyond its header.
 */
#include "ownership/custom_wheels.h"

#include "platform/core/reflect_json.h"

namespace offroad {
ENG_REGISTER_COMPONENT(CustomWheels);
}
