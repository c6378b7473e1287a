/*
 * Draws the gradient of one picker channel into a one-pixel-high texture shown by the RawImage
 * beside it. Awake creates the texture before it subscribes and draws; later picker signals run
 * Rebuild, which gets its pixels from StripColor.
 */
#include "ownership/color_slider_image.h"

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/render/texture.h"
#include "platform/ui/graphic.h"

namespace Tintorel {

ENG_REGISTER_COMPONENT_AS(ColorSliderImage, "ColorSliderImage");

eng::Color StripColor(ColorValues type, float t, const eng::Color& rgb, float h, float s, float v) {
  eng::Color c = rgb;
  // The strip stays opaque whatever the picker's alpha; only the A channel puts t here instead.
  c.a = 1;
  switch (type) {
    case ColorValues::R: c.r = t; break;
    case ColorValues::G: c.g = t; break;
    case ColorValues::B: c.b = t; break;
    case ColorValues::A: c.a = t; break;
    case ColorValues::Hue: c = HsvToRgb(double(t) * 360.0, 1, 1, 1); break;
    case ColorValues::Saturation: c = HsvToRgb(double(h) * 360.0, t, v, 1); break;
    case ColorValues::Value: c = HsvToRgb(double(h) * 360.0, s, t, 1); break;
  }
  return c;
}

void ColorSliderImage::Awake() {
  texture = std::make_shared<eng::Texture2D>(kSteps, 1);
  texture->name = "ColorSliderStrip";
  if (auto* raw = GetComponent<eng::RawImage>()) raw->texture = texture;
  if (ColorPicker* p = picker) listener_ = p->onValueChanged.Subscribe([this](eng::Color) { Rebuild(); });
  Rebuild();
}

void ColorSliderImage::OnDestroy() {
  if (ColorPicker* p = picker) p->onValueChanged.Unsubscribe(listener_);
}

void ColorSliderImage::Rebuild() {
  ColorPicker* p = picker;
  if (!p || !texture) return;
  // Dividing by kSteps - 1 puts both ends of the range on pixels: pixel 0 gives 0 and pixel 127
  // gives 1.
  for (int i = 0; i < kSteps; ++i)
    texture->SetPixel(i, 0, StripColor(type, float(i) / float(kSteps - 1), p->CurrentColor(), p->H(), p->S(), p->V()));
  texture->Apply();
}

}  // namespace Tintorel
