#include "shell/graphics_controller.h"

#include "platform/core/statics.h"

namespace offroad {
ENG_STATIC_RESET([] { GraphicsController::ApplyResolutionQualityEvent.Clear(); });
}
