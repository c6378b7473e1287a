#include "world/safe_area.h"

#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"

namespace offroad {

ENG_REGISTER_COMPONENT(SafeArea);
ENG_STATIC_RESET([] {
  SafeArea::bannerHeight = 0;
  SafeArea::safeAreaOffsetBottom = 0;
  SafeArea::safeAreaOffsetTop = 0;
});

}  // namespace offroad
