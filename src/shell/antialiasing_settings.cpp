/*
 * Ties the antialiasing control to its own saved integer key.
 */
#include "shell/antialiasing_settings.h"

#include "platform/core/reflect_json.h"
#include "shell/core/keys.h"

namespace offroad {

ENG_REGISTER_COMPONENT(AntialiasingSettings);

const IntKey& AntialiasingSettings::Key() const { return keys::Antialiasing; }

}  // namespace offroad
