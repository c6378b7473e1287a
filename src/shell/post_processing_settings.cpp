/*
 * Binds the shared toggle and check mark behaviour to the stored post-processing choice by
 * supplying its key.
 */
#include "shell/post_processing_settings.h"

#include "platform/core/reflect_json.h"
#include "shell/core/keys.h"

namespace offroad {

ENG_REGISTER_COMPONENT(PostProcessingSettings);

const IntKey& PostProcessingSettings::Key() const { return keys::PostProcessing; }

}  // namespace offroad
