/*
 * Ties the anisotropic filtering control to its saved integer key.
 */
#include "shell/aniso_settings.h"

#include "platform/core/reflect_json.h"
#include "shell/core/keys.h"

namespace offroad {

ENG_REGISTER_COMPONENT(AnisoSettings);

const IntKey& AnisoSettings::Key() const { return keys::Aniso; }

}  // namespace offroad
