/*
 * Supplies the stored fog key, which ApplyFog reads as on when 0.
 */
#include "shell/fog_settings.h"

#include "platform/core/reflect_json.h"
#include "shell/core/keys.h"

namespace offroad {

ENG_REGISTER_COMPONENT(FogSettings);

const IntKey& FogSettings::Key() const { return keys::FogQuality; }

}  // namespace offroad
