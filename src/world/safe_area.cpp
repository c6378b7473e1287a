/*
 * Keeps a panel's rectangle in step with the screen. Refresh runs every frame, computes the wanted
 * rectangle with Fitted and compares it and the screen state with the last values applied. Only a
 * difference or the refresh flag, which Awake sets, leads to a new layout.
 */
#include "world/safe_area.h"

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "platform/render/settings.h"
#include "platform/ui/canvas.h"
#include "platform/ui/hit_test.h"

namespace offroad {

ENG_REGISTER_COMPONENT(SafeArea);
ENG_STATIC_RESET([] {
  SafeArea::bannerHeight = 0;
  SafeArea::safeAreaOffsetBottom = 0;
  SafeArea::safeAreaOffsetTop = 0;
});

void SafeArea::Awake() { refresh = true; }

eng::Rect SafeArea::Fitted(const eng::Rect& safe, bool conformY, int screenHeight, float k) {
  eng::Rect r = safe;
  if (!conformY) {
    r.y = 0;
    r.height = float(screenHeight);
  }
  // The bottom offset raises the lower edge and both offsets shorten the height. With a full
  // height of 1000, k = 2, bottom 50 and top 0, y becomes 105 and the height 895.
  r.y += 1.05f * k * safeAreaOffsetBottom;
  r.height -= 1.05f * k * safeAreaOffsetBottom + 1.05f * k * safeAreaOffsetTop;
  return r;
}

void SafeArea::Refresh() {
  // A platform that reports no dpi counts as 96, which avoids a division by zero.
  const float dpi = eng::Screen::dpi > 0 ? eng::Screen::dpi : 96;
  const float k = eng::QualitySettings::resolutionScalingFixedDPIFactor * 500 / dpi;
  const eng::Rect r = Fitted(eng::Screen::safeArea(), ConformY, eng::Screen::height, k);
  if (r == lastSafeArea_ && eng::Screen::width == lastWidth_ && eng::Screen::height == lastHeight_ &&
      eng::Screen::orientation == lastOrientation_ && !refresh && k == lastResolutionLevel)
    return;
  lastWidth_ = eng::Screen::width;
  lastHeight_ = eng::Screen::height;
  lastOrientation_ = eng::Screen::orientation;
  lastResolutionLevel = k;
  lastSafeArea_ = r;
  if (auto* rt = gameObject()->GetComponent<eng::RectTransform>()) eng::FitToScreenRect(*rt, r);
  refresh = false;
}

}  // namespace offroad
