/*
 * Registers the component and clears its static handle on a statics reset.
 */
#include "world/check_point_reference.h"

#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"

namespace offroad {
ENG_REGISTER_COMPONENT(CheckPointReference);
ENG_STATIC_RESET([] { CheckPointReference::obj = nullptr; });
}  // namespace offroad
