/*
 * Keeps the Graphic beside it at a picker's colour, copied once in Awake and then on each signal.
 */
#include "ownership/color_image.h"

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/ui/graphic.h"

namespace Tintorel {

ENG_REGISTER_COMPONENT_AS(ColorImage, "ColorImage");

void ColorImage::Awake() {
  ColorPicker* p = picker;
  if (!p) return;
  listener_ = p->onValueChanged.Subscribe([this](eng::Color c) {
    if (auto* g = GetComponent<eng::Graphic>()) g->color = c;
  });
  if (auto* g = GetComponent<eng::Graphic>()) g->color = p->CurrentColor();
}

// The handler captured this, so it must not outlive the component.
void ColorImage::OnDestroy() {
  if (ColorPicker* p = picker) p->onValueChanged.Unsubscribe(listener_);
}

}  // namespace Tintorel
