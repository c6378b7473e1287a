#pragma once
// A text field with a colour picker's colour in hex; an edit sets the colour.
#include "ownership/color_picker.h"

namespace eng {
class InputField;
}

namespace Tintorel {

class HexColorField : public eng::Behaviour {
 public:
  eng::Ref<ColorPicker> hsvpicker;
  bool displayAlpha = false;
  eng::Ref<eng::InputField> hexInputField;

  void Awake() override;
  void OnDestroy() override;
  // Bound to the field's end of editing.
  void UpdateColor(std::string text);
  std::string ColorToHex(const eng::Color& c) const;

  template <class V>
  void Visit(V& v) {
    v.field("hsvpicker", hsvpicker);
    v.field("displayAlpha", displayAlpha);
    v.method("UpdateColor", &HexColorField::UpdateColor);
  }

 private:
  eng::Signal<eng::Color>::Id listener_ = 0;
};

}  // namespace Tintorel
