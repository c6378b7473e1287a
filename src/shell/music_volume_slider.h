/*
 * Declares a slider component that reads the stored volume when enabled and exposes ApplyVolume by
 * name, for the slider's change event to call.
 */
#pragma once
// The music's volume, stored as "MusicVolume".
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Slider;
}

namespace offroad {

class MusicVolumeSlider : public eng::Behaviour {
 public:
  eng::Ref<eng::Slider> musicVolumeSlider;
  void OnEnable() override;
  void ApplyVolume();
  template <class V>
  void Visit(V& v) {
    v.field("musicVolumeSlider", musicVolumeSlider);
    v.method("ApplyVolume", &MusicVolumeSlider::ApplyVolume);
  }
};

}  // namespace offroad
