/*
 * Draws the saturation-value square and keeps its knob and the colour picker in step. Changes in
 * the picker arrive through Follow, which redraws the square if needed and moves the knob; drags
 * arrive through SliderChanged, which writes to the picker.
 */
#include "ownership/sv_box_slider.h"

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/render/texture.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"

namespace Tintorel {

ENG_REGISTER_COMPONENT_AS(SVBoxSlider, "SVBoxSlider");

void SVBoxSlider::Awake() {
  texture = std::make_shared<eng::Texture2D>(kSide, kSide);
  texture->name = "SaturationValueBox";
  if (auto* raw = GetComponent<eng::RawImage>()) raw->texture = texture;
  slider = GetComponent<eng::BoxSlider>();
  if (eng::BoxSlider* s = slider) sliderListener_ = s->onValueChanged.Subscribe([this](float x, float y) { SliderChanged(x, y); });
  if (ColorPicker* p = hsvpicker) listener_ = p->onValueChanged.Subscribe([this](eng::Color) { Follow(); });
  // Takes over the picker's present colour. lastHue_ starts at -1, outside 0..1, so this first
  // call draws the texture even for hue 0.
  Follow();
}

void SVBoxSlider::OnDestroy() {
  // Both handlers capture this, so they must be gone before the object is.
  if (ColorPicker* p = hsvpicker) p->onValueChanged.Unsubscribe(listener_);
  if (eng::BoxSlider* s = slider) s->onValueChanged.Unsubscribe(sliderListener_);
}

void SVBoxSlider::RegenerateSVTexture(float hue) {
  if (!texture) return;
  const bool noBlack = hsvpicker && hsvpicker->excludeBlack;
  // Pixel (64, 32) gets saturation 64/128 = 0.5 and value 32/128 = 0.25. The last column reaches
  // 127/128, just short of full saturation.
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
      texture->SetPixel(x, y, HsvToRgb(double(hue) * 360.0, double(x) / kSide, noBlack ? 1.0 : double(y) / kSide, 1));
  texture->Apply();
  lastHue_ = hue;
}

void SVBoxSlider::Follow() {
  ColorPicker* p = hsvpicker;
  if (!p) return;
  // Only a new hue changes the box's pixels.
  if (p->H() != lastHue_) RegenerateSVTexture(p->H());
  // The knob moves without the box assigning back what it was given.
  if (eng::BoxSlider* s = slider) s->SetValueWithoutNotify(p->S(), p->excludeBlack ? 1.0f : p->V());
}

void SVBoxSlider::SliderChanged(float x, float y) {
  ColorPicker* p = hsvpicker;
  if (!p) return;
  p->AssignColor(ColorValues::Saturation, x);
  if (!p->excludeBlack) p->AssignColor(ColorValues::Value, y);
}

}  // namespace Tintorel
