/*
 * Declares the slider component, whose ApplyVolume is exposed by name for the scene to call.
 */
#pragma once
// The overall volume: the listener's, stored as "GeneralVolume".
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Slider;
}

namespace offroad {

class GeneralVolumeSlider : public eng::Behaviour {
 public:
  eng::Ref<eng::Slider> generalVolumeSlider;
  void OnEnable() override;
  void OnDisable() override;
  // Takes the value from the slider rather than an argument, and does nothing without one.
  void ApplyVolume();
  template <class V>
  void Visit(V& v) {
    v.field("generalVolumeSlider", generalVolumeSlider);
    v.method("ApplyVolume", &GeneralVolumeSlider::ApplyVolume);
  }
};

}  // namespace offroad
