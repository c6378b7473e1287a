/*
 * Claims the name "Twin" for another type, so start-up fails.
 */
#include "platform/core/reflect_json.h"

namespace probe {
struct OtherTwin : eng::Component {};
}  // namespace probe
ENG_REGISTER_COMPONENT_AS(probe::OtherTwin, "Twin");
