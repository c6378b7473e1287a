/*
 * Keeps a hex text field and a colour picker in step, in both directions. Awake subscribes to the
 * picker, whose changes are written into the field as hex; UpdateColor takes typed text the other
 * way and hands the parsed colour to the picker. OnDestroy ends the subscription.
 */
#include "ownership/hex_color_field.h"

#include <cmath>
#include <cstdio>

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/log/log.h"
#include "platform/ui/controls.h"

namespace Tintorel {

ENG_REGISTER_COMPONENT_AS(HexColorField, "HexColorField");

namespace {
// Clamps before scaling, so the result stays in 0..255 and fits two hex digits: 0.5 gives 127.5,
// rounded to 128, or 80 in hex.
int Byte(float v) { return int(std::lround(eng::Mathf::Clamp01(v) * 255.0f)); }
}  // namespace

void HexColorField::Awake() {
  hexInputField = GetComponent<eng::InputField>();
  ColorPicker* p = hsvpicker;
  if (!p) return;
  listener_ = p->onValueChanged.Subscribe([this](eng::Color c) {
    // Written without notifying, so a picker change does not come back as an edit.
    if (eng::InputField* f = hexInputField) f->SetTextWithoutNotify(ColorToHex(c));
  });
  if (eng::InputField* f = hexInputField) f->SetTextWithoutNotify(ColorToHex(p->CurrentColor()));
}

void HexColorField::OnDestroy() {
  // The callback holds a raw this, so it must not outlive the component.
  if (ColorPicker* p = hsvpicker) p->onValueChanged.Unsubscribe(listener_);
}

std::string HexColorField::ColorToHex(const eng::Color& c) const {
  char buf[16];
  if (displayAlpha)
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a));
  else
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", Byte(c.r), Byte(c.g), Byte(c.b));
  return buf;
}

void HexColorField::UpdateColor(std::string text) {
  // Typed text may omit the hash: F00 becomes #F00.
  if (text.empty() || text[0] != '#') text.insert(0, "#");
  eng::Color c;
  if (!ParseHtmlColor(text, c)) {
    eng::Log::Warning(
        "hex value is in the wrong format, valid formats are: #RGB, #RGBA, #RRGGBB and #RRGGBBAA (# is optional)");
    return;
  }
  if (ColorPicker* p = hsvpicker) p->SetCurrentColor(c);
}

}  // namespace Tintorel
