/*
 * Ties the bloom toggles to the stored Bloom key, where 0 means on.
 */
#include "shell/bloom_settings.h"

#include "platform/core/reflect_json.h"
#include "shell/core/keys.h"

namespace offroad {

ENG_REGISTER_COMPONENT(BloomSettings);

const IntKey& BloomSettings::Key() const { return keys::Bloom; }

}  // namespace offroad
