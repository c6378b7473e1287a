#pragma once
// The saturation-value box of a colour picker: the current hue from grey to
// full colour left to right and from black to bright bottom to top; a finger
// in it picks saturation and value at once.
#include <memory>

#include "ownership/color_picker.h"

namespace eng {
class BoxSlider;
class Texture2D;
}  // namespace eng

namespace Tintorel {

class SVBoxSlider : public eng::Behaviour {
 public:
  static constexpr int kSide = 128;

  eng::Ref<ColorPicker> hsvpicker;
  eng::Ref<eng::BoxSlider> slider;
  std::shared_ptr<eng::Texture2D> texture;

  void Awake() override;
  void OnDestroy() override;
  // The box's pixels for a hue (0..1); value 1 throughout when excludeBlack.
  void RegenerateSVTexture(float hue);

  template <class V>
  void Visit(V& v) {
    v.field("hsvpicker", hsvpicker);
  }

 private:
  void Follow();
  void SliderChanged(float x, float y);
  float lastHue_ = -1;
  eng::Signal<eng::Color>::Id listener_ = 0;
  eng::Signal<float, float>::Id sliderListener_ = 0;
};

}  // namespace Tintorel
