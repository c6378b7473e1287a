#pragma once
// Lets a screen say what the bottom banner does when it opens and closes.
#include "platform/core/component.h"
#include "platform/core/reflect.h"

namespace offroad {

enum class bannerBehavior { None = 0, Show = 1, Hide = 2, HideKeepState = 3, AccordingToState = 4 };

class ShowHideBannerOnEnable : public eng::Behaviour {
 public:
  bannerBehavior onEnable = bannerBehavior::None;
  bannerBehavior onDisable = bannerBehavior::None;

  void OnEnable() override;
  void OnDisable() override;

  template <class V>
  void Visit(V& v) {
    v.field("onEnable", onEnable);
    v.field("onDisable", onDisable);
  }
};

}  // namespace offroad

ENG_ENUM_NAMES(offroad::bannerBehavior, "None", "Show", "Hide", "HideKeepState", "AccordingToState");
