#pragma once
// Fits a HUD panel into the screen's safe area minus the banner. What the ads
// read and write of it so far; the fitting itself comes with the world props.
#include "platform/core/component.h"

namespace offroad {

class SafeArea : public eng::Behaviour {
 public:
  static inline float bannerHeight = 0;           // pixels, of the loaded banner
  static inline float safeAreaOffsetBottom = 0;   // pixels kept free at the bottom; 0 without a banner
  static inline float safeAreaOffsetTop = 0;

  template <class V>
  void Visit(V&) {}
};

}  // namespace offroad
