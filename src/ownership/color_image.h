#pragma once
// A swatch that shows a colour picker's colour.
#include "ownership/color_picker.h"

namespace eng {
class Graphic;
}

namespace Tintorel {

class ColorImage : public eng::Behaviour {
 public:
  eng::Ref<ColorPicker> picker;

  void Awake() override;
  void OnDestroy() override;

  template <class V>
  void Visit(V& v) {
    v.field("picker", picker);
  }

 private:
  eng::Signal<eng::Color>::Id listener_ = 0;
};

}  // namespace Tintorel
