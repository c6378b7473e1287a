#pragma once
// The strip under a colour slider: its channel's range for the picker's
// current colour (the whole hue circle, bright, for the hue), so the player
// sees what dragging the slider will give.
#include <memory>

#include "ownership/color_picker.h"

namespace eng {
class Texture2D;
}

namespace Tintorel {

class ColorSliderImage : public eng::Behaviour {
 public:
  static constexpr int kSteps = 128;

  eng::Ref<ColorPicker> picker;
  ColorValues type = ColorValues::Hue;
  std::shared_ptr<eng::Texture2D> texture;  // kSteps x 1, left to right

  void Awake() override;
  void OnDestroy() override;
  void Rebuild();

  template <class V>
  void Visit(V& v) {
    v.field("picker", picker);
    v.field("channel", type);  // "type" names the component in scene files
  }

 private:
  eng::Signal<eng::Color>::Id listener_ = 0;
};

// The colour at `t` (0..1) along a channel's strip, from the picker's colour
// (RGB) and its HSV.
eng::Color StripColor(ColorValues type, float t, const eng::Color& rgb, float h, float s, float v);

}  // namespace Tintorel
