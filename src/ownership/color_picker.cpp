/*
 * Holds one colour both as RGBA and as HSV, and carries changes to listeners, stored keys and the
 * car. A setter for a colour channel writes its own form, derives the other and calls SendChange,
 * which raises both signals and then runs PaintTarget for the parts whose flags are set.
 * PaintTarget stores red, green and blue for the selected car before it calls the paint functions,
 * which work from the saved colours, so that order must hold. OnEnable runs the other way, from
 * stored keys or defaults into SetCurrentColor.
 */
#include "ownership/color_picker.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "ownership/change_wheels.h"
#include "platform/core/reflect_json.h"
#include "platform/render/material.h"
#include "player_car/car_paint.h"
#include "player_car/spawn_car.h"
#include "shell/core/keys.h"
#include "vehicle/vehicle_controller.h"

namespace Tintorel {
using eng::Color;
using namespace offroad;

ENG_REGISTER_COMPONENT_AS(ColorPicker, "ColorPicker");

// The largest channel picks a third of the hue circle and the other two place the hue within it.
// For (0, 0.5, 1) blue is largest and d is 1, so (0 - 0.5) / 1 + 4 = 3.5, and times 60 that is 210
// degrees.
HsvColor RgbToHsv(float r, float g, float b) {
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
  HsvColor h;
  h.V = mx;
  h.S = mx > 0 ? d / mx : 0;
  // Grey has no hue and d is the divisor below, so H stays 0.
  if (d <= 0) return h;
  double hue;
  if (mx == r)
    hue = std::fmod((g - b) / d, 6.0);
  else if (mx == g)
    hue = (b - r) / d + 2;
  else
    hue = (r - g) / d + 4;
  hue *= 60;
  // Happens when red is largest and blue exceeds green: (1, 0, 0.5) gives -0.5, then -30, which
  // becomes 330.
  if (hue < 0) hue += 360;
  h.H = hue;
  return h;
}

Color HsvToRgb(double h, double s, double v, float alpha) {
  // Brings the hue into one turn: 360 becomes 0 and -30 becomes 330.
  h = std::fmod(h, 360.0);
  if (h < 0) h += 360;
  // c is the gap between the largest and smallest channel, x the middle channel and m the floor
  // added to all three. For h 210 with s and v at 1, c is 1, x is 1 - |1.5 - 1| = 0.5 and m is 0,
  // so case 3 gives (0, 0.5, 1).
  const double c = v * s, x = c * (1 - std::fabs(std::fmod(h / 60.0, 2.0) - 1)), m = v - c;
  double r = 0, g = 0, b = 0;
  switch (int(h / 60.0)) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    // Sector 5, and also 6 when a tiny negative hue rounds up to 360 above; x is 0 there, so the
    // result is still red.
    default: r = c, b = x; break;
  }
  return Color(float(r + m), float(g + m), float(b + m), alpha);
}

// The leading # is optional, and out is left untouched on failure.
bool ParseHtmlColor(const std::string& text, Color& out) {
  std::string s = text;
  if (!s.empty() && s[0] == '#') s.erase(0, 1);
  if (s.size() != 3 && s.size() != 4 && s.size() != 6 && s.size() != 8) return false;
  if (!std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isxdigit(c) != 0; })) return false;
  auto hex = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10); };
  // Alpha stays 1 when the text has no alpha digits.
  float ch[4] = {1, 1, 1, 1};
  const bool shortForm = s.size() <= 4;
  const size_t n = shortForm ? s.size() : s.size() / 2;
  for (size_t i = 0; i < n; ++i) {
    // A short digit stands for itself doubled, which is times 17: 8 gives 136, the same as 88 in
    // the long form (8 * 16 + 8).
    const int v = shortForm ? hex(s[i]) * 17 : hex(s[2 * i]) * 16 + hex(s[2 * i + 1]);
    ch[i] = float(v) / 255.0f;
  }
  out = Color(ch[0], ch[1], ch[2], ch[3]);
  return true;
}

namespace {

struct Defaults {
  float r, g, b, a;
};

// A car's paint shows its material's own colour until the player paints it:
// opening the picker must not repaint the car.
Defaults BodyDefault(int car, VehicleController* vc) {
  if (vc && vc->carBodyMaterial) {
    const eng::Material& m = *vc->carBodyMaterial;
    const Color c = m.HasProperty("_BodyColor") ? m.GetColor("_BodyColor") : m.GetColor("_Color");
    // A material colour with alpha 0 is passed over for the table below; otherwise its alpha is
    // replaced by 1.
    if (c.a > 0) return {c.r, c.g, c.b, 1};
  }
  switch (car) {
    case 8: return {0.85f, 0.85f, 0.85f, 1};
    case 9: return {1, 0, 0, 1};
    case 11: return {1, 0.73f, 0.3f, 1};
    default: return {1, 1, 1, 1};
  }
}

struct TargetKeys {
  const FloatKeyFamily *r, *g, *b;
};

}  // namespace

// Takes the spawned car first, because both BodyDefault and the painting that SetCurrentColor can
// set off use vc.
void ColorPicker::OnEnable() {
  if (SpawnCar* sc = SpawnCar::obj) vc = sc->vc;
  const int car = keys::SelectedCar.Get();
  auto load = [&](const FloatKeyFamily& r, const FloatKeyFamily& g, const FloatKeyFamily& b, Defaults d) {
    // Each channel falls back by itself, so a car with only red stored takes green and blue from
    // the default.
    const float cr = r.Exists(car) ? r.Get(car) : d.r, cg = g.Exists(car) ? g.Get(car) : d.g,
                cb = b.Exists(car) ? b.Get(car) : d.b;
    SetCurrentColor(Color(cr, cg, cb, d.a));
  };
  if (carColor) load(keys::CarColorR, keys::CarColorG, keys::CarColorB, BodyDefault(car, vc));
  if (rimsColor) load(keys::RimsColorR, keys::RimsColorG, keys::RimsColorB, {1, 1, 1, 1});
  if (tintColor) load(keys::TintColorR, keys::TintColorG, keys::TintColorB, {0, 0, 0, 0.75f});
  if (headlightColor) load(keys::HeadlightColorR, keys::HeadlightColorG, keys::HeadlightColorB, {0.98f, 1, 0.3f, 1});
  if (arrowsColor) load(keys::ArrowsColorR, keys::ArrowsColorG, keys::ArrowsColorB, {1, 0, 0, 1});
}

// Scene data can set _color through Visit without touching the HSV fields, so they are derived
// before anything is sent. SendChange is called directly because SetCurrentColor would drop a
// colour equal to the one held.
void ColorPicker::Start() {
  // The first opening saves and paints the colour it shows.
  HsvFromRgb();
  SendChange();
}

void ColorPicker::SetCurrentColor(const Color& c) {
  const float dr = c.r - _color.r, dg = c.g - _color.g, db = c.b - _color.b, da = c.a - _color.a;
  // Ignores a move shorter than 0.00001. One step of an 8-bit channel, 1/255, squares to about
  // 0.000015 and passes easily.
  if (dr * dr + dg * dg + db * db + da * da < 1e-10f) return;
  _color = c;
  HsvFromRgb();
  SendChange();
}

// Grey and black come out with hue 0, so an RGB edit that passes through grey loses the hue. SetH,
// SetS and SetV do not call this, which is why brightness can go to 0 and back with hue and
// saturation kept.
void ColorPicker::HsvFromRgb() {
  const HsvColor h = RgbToHsv(_color.r, _color.g, _color.b);
  _hue = float(h.normalizedH());
  _saturation = float(h.S);
  _brightness = float(h.V);
}

void ColorPicker::RgbFromHsv() { _color = HsvToRgb(double(_hue) * 360.0, _saturation, _brightness, _color.a); }

// A hue of 1 is kept as 1 although it makes the same red as 0, so a slider can rest at its right
// end.
void ColorPicker::SetH(float v) {
  if (_hue == v) return;
  _hue = v;
  RgbFromHsv();
  SendChange();
}
void ColorPicker::SetS(float v) {
  if (_saturation == v) return;
  _saturation = v;
  RgbFromHsv();
  SendChange();
}
void ColorPicker::SetV(float v) {
  if (_brightness == v) return;
  _brightness = v;
  RgbFromHsv();
  SendChange();
}
void ColorPicker::SetR(float v) {
  if (_color.r == v) return;
  _color.r = v;
  HsvFromRgb();
  SendChange();
}
void ColorPicker::SetG(float v) {
  if (_color.g == v) return;
  _color.g = v;
  HsvFromRgb();
  SendChange();
}
void ColorPicker::SetB(float v) {
  if (_color.b == v) return;
  _color.b = v;
  HsvFromRgb();
  SendChange();
}
// Alpha has no part in HSV, so nothing is derived.
void ColorPicker::SetA(float v) {
  if (_color.a == v) return;
  _color.a = v;
  SendChange();
}

void ColorPicker::AssignColor(ColorValues type, float value) {
  switch (type) {
    case ColorValues::R: SetR(value); break;
    case ColorValues::G: SetG(value); break;
    case ColorValues::B: SetB(value); break;
    case ColorValues::A: SetA(value); break;
    case ColorValues::Hue: SetH(value); break;
    case ColorValues::Saturation: SetS(value); break;
    case ColorValues::Value: SetV(value); break;
  }
}

// Hue is given as a fraction of the circle, not in degrees: 210 degrees reads as about 0.583.
float ColorPicker::GetValue(ColorValues type) const {
  switch (type) {
    case ColorValues::R: return _color.r;
    case ColorValues::G: return _color.g;
    case ColorValues::B: return _color.b;
    case ColorValues::A: return _color.a;
    case ColorValues::Hue: return _hue;
    case ColorValues::Saturation: return _saturation;
    case ColorValues::Value: return _brightness;
  }
  return 0;
}

// Listeners run before the store, so a handler that reads the saved keys finds what was there
// before this change.
void ColorPicker::SendChange() {
  onValueChanged.Invoke(_color);
  onHSVChanged.Invoke(_hue, _saturation, _brightness);
  if (carColor) PaintTarget(Target::Body);
  if (rimsColor) PaintTarget(Target::Rims);
  if (tintColor) PaintTarget(Target::Tint);
  if (headlightColor) PaintTarget(Target::Headlight);
  if (arrowsColor) PaintTarget(Target::Arrows);
}

void ColorPicker::PaintTarget(Target t) {
  const int car = keys::SelectedCar.Get();
  // Rows are indexed by the value of Target, so they must stay in the order of that enum.
  static const TargetKeys kKeys[] = {{&keys::CarColorR, &keys::CarColorG, &keys::CarColorB},
                                     {&keys::RimsColorR, &keys::RimsColorG, &keys::RimsColorB},
                                     {&keys::TintColorR, &keys::TintColorG, &keys::TintColorB},
                                     {&keys::HeadlightColorR, &keys::HeadlightColorG, &keys::HeadlightColorB},
                                     {&keys::ArrowsColorR, &keys::ArrowsColorG, &keys::ArrowsColorB}};
  const TargetKeys& k = kKeys[int(t)];
  k.r->Set(car, _color.r);
  k.g->Set(car, _color.g);
  k.b->Set(car, _color.b);
  VehicleController* car_ = vc;
  // Without a car the colour is still saved, and OnEnable can load it later.
  if (!car_) return;
  switch (t) {
    case Target::Body: paint::PaintCarFromSavedColors(*car_, car); break;
    case Target::Rims: paint::PaintRimsFromSavedColors(*car_, ChangeWheels::obj ? ChangeWheels::obj->id : 0); break;
    case Target::Tint: paint::PaintWindowsFromSavedColors(*car_); break;
    case Target::Headlight: paint::PaintHeadlightsFromSavedColors(*car_, car); break;
    case Target::Arrows: paint::PaintArrowsFromSavedColors(*car_, car); break;
  }
}

// These five can be called by name through Visit; each saves the colour as well as painting it,
// whatever the part flags say.
void ColorPicker::PaintCar() { PaintTarget(Target::Body); }
void ColorPicker::PaintRims() { PaintTarget(Target::Rims); }
void ColorPicker::PaintWindows() { PaintTarget(Target::Tint); }
void ColorPicker::PaintHeadlight() { PaintTarget(Target::Headlight); }
void ColorPicker::PaintArrows() { PaintTarget(Target::Arrows); }

}  // namespace Tintorel
