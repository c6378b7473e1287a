#pragma once
// Fits a HUD panel into the screen's safe area minus the banner ad: the ads
// write the banner's height and the bottom offset while it shows.
#include "platform/core/component.h"
#include "platform/render/screen.h"

namespace offroad {

class SafeArea : public eng::Behaviour {
 public:
  static inline float bannerHeight = 0;          // pixels, of the loaded banner
  static inline float safeAreaOffsetBottom = 0;  // pixels kept free at the bottom; 0 without a banner
  static inline float safeAreaOffsetTop = 0;

  bool ConformX = true;
  bool ConformY = false;
  float lastResolutionLevel = 0;
  bool refresh = false;

  void Awake() override;
  void Update() override { Refresh(); }
  void Refresh();
  // The rectangle the panel takes for a screen of `safe` and a scale k.
  static eng::Rect Fitted(const eng::Rect& safe, bool conformY, int screenHeight, float k);
  const eng::Rect& lastSafeArea() const { return lastSafeArea_; }

  template <class V>
  void Visit(V& v) {
    v.field("ConformX", ConformX);
    v.field("ConformY", ConformY);
    v.field("refresh", refresh);
    v.method("Refresh", &SafeArea::Refresh);
  }

 private:
  eng::Rect lastSafeArea_{0, 0, 0, 0};
  int lastWidth_ = 0, lastHeight_ = 0;
  eng::ScreenOrientation lastOrientation_ = eng::ScreenOrientation::AutoRotation;
};

}  // namespace offroad
