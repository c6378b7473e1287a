#pragma once
// The graphics settings' controller. So far only its resolution-quality
// event: raised after each application of the resolution level, which the
// world's followers (the car's water particles) listen to.
#include "platform/core/signal.h"

namespace offroad {

class GraphicsController {
 public:
  static inline eng::Signal<> ApplyResolutionQualityEvent;
};

}  // namespace offroad
