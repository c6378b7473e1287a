/*
 * Ties the control to the Framerate key, where 0, 1, 2 mean 120, 60, 30.
 */
#include "shell/framerate_settings.h"

#include "platform/core/reflect_json.h"
#include "shell/core/keys.h"

namespace offroad {

ENG_REGISTER_COMPONENT(FramerateSettings);

const IntKey& FramerateSettings::Key() const { return keys::Framerate; }

}  // namespace offroad
