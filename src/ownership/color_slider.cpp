/*
 * Ties a slider to one picker channel in both directions: the picker's signal moves the slider
 * through Follow, and SliderChanged sends the slider's position back.
 */
#include "ownership/color_slider.h"

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/ui/controls.h"

namespace Tintorel {

ENG_REGISTER_COMPONENT_AS(ColorSlider, "ColorSlider");

void ColorSlider::Awake() {
  slider = GetComponent<eng::Slider>();
  if (ColorPicker* p = hsvpicker) listener_ = p->onValueChanged.Subscribe([this](eng::Color) { Follow(); });
  Follow();
}

void ColorSlider::OnDestroy() {
  if (ColorPicker* p = hsvpicker) p->onValueChanged.Unsubscribe(listener_);
}

void ColorSlider::Follow() {
  ColorPicker* p = hsvpicker;
  if (eng::Slider* s = slider; s && p) s->SetNormalizedValue(eng::Mathf::Clamp01(p->GetValue(type)));
}

// The argument is ignored: the normalized position is used, so the slider's own range does not
// matter.
void ColorSlider::SliderChanged(float) {
  // The echo of Follow is absorbed: the picker ignores an equal value.
  if (ColorPicker* p = hsvpicker; p && slider) p->AssignColor(type, slider->normalizedValue());
}

}  // namespace Tintorel
