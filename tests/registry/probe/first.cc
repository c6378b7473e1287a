// Registers "Twin"; second.cc registers another type under the same name.
#include "platform/core/reflect_json.h"

namespace probe {
struct Twin : eng::Component {};
}  // namespace probe
ENG_REGISTER_COMPONENT_AS(probe::Twin, "Twin");

int main() { return 0; }
