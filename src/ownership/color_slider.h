#pragma once
// A slider on one channel of a colour picker, kept at the picker's value.
#include "ownership/color_picker.h"

namespace eng {
class Slider;
}

namespace Tintorel {

class ColorSlider : public eng::Behaviour {
 public:
  eng::Ref<ColorPicker> hsvpicker;
  ColorValues type = ColorValues::R;
  eng::Ref<eng::Slider> slider;

  void Awake() override;
  void OnDestroy() override;
  // Bound to the slider's value change.
  void SliderChanged(float value);

  template <class V>
  void Visit(V& v) {
    v.field("hsvpicker", hsvpicker);
    v.field("channel", type);  // "type" names the component in scene files
    v.method("SliderChanged", &ColorSlider::SliderChanged);
  }

 private:
  void Follow();
  eng::Signal<eng::Color>::Id listener_ = 0;
};

}  // namespace Tintorel
