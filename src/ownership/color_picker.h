#pragma once
// The colour picker of the paint panels: a colour held as RGBA and as HSV,
// raised to its widgets on every change, and saved and painted on the
// current car's parts that the picker is for (body, rims, window tint,
// headlights, indicator arrows). Only red, green and blue are stored.
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "platform/core/signal.h"
#include "platform/math/mathf.h"

namespace offroad {
class VehicleController;
}

namespace Tintorel {

enum class ColorValues { R = 0, G = 1, B = 2, A = 3, Hue = 4, Saturation = 5, Value = 6 };

struct HsvColor {
  double H = 0;  // degrees 0..360
  double S = 0, V = 0;
  double normalizedH() const { return H / 360.0; }
};

HsvColor RgbToHsv(float r, float g, float b);
// Hue in degrees.
eng::Color HsvToRgb(double h, double s, double v, float alpha);
// "#RGB", "#RGBA", "#RRGGBB" or "#RRGGBBAA"; false for anything else.
bool ParseHtmlColor(const std::string& text, eng::Color& out);

class ColorPicker : public eng::Behaviour {
 public:
  bool excludeBlack = false;
  float _hue = 0, _saturation = 0, _brightness = 0;
  eng::Color _color{1, 0, 0, 1};
  eng::Signal<eng::Color> onValueChanged;
  eng::Signal<float, float, float> onHSVChanged;
  eng::Ref<offroad::VehicleController> vc;
  bool carColor = false, rimsColor = false, tintColor = false, headlightColor = false, arrowsColor = false;

  void OnEnable() override;
  void Start() override;

  eng::Color CurrentColor() const { return _color; }
  void SetCurrentColor(const eng::Color& c);
  float H() const { return _hue; }
  float S() const { return _saturation; }
  float V() const { return _brightness; }
  float R() const { return _color.r; }
  float G() const { return _color.g; }
  float B() const { return _color.b; }
  float A() const { return _color.a; }
  void SetH(float v);
  void SetS(float v);
  void SetV(float v);
  void SetR(float v);
  void SetG(float v);
  void SetB(float v);
  void SetA(float v);
  void AssignColor(ColorValues type, float value);
  void AssignColor(const eng::Color& c) { SetCurrentColor(c); }
  float GetValue(ColorValues type) const;

  void PaintCar();
  void PaintRims();
  void PaintWindows();
  void PaintHeadlight();
  void PaintArrows();

  template <class V>
  void Visit(V& v) {
    v.field("excludeBlack", excludeBlack);
    v.field("_color", _color);
    v.field("carColor", carColor);
    v.field("rimsColor", rimsColor);
    v.field("tintColor", tintColor);
    v.field("headlightColor", headlightColor);
    v.field("arrowsColor", arrowsColor);
    v.method("PaintCar", &ColorPicker::PaintCar);
    v.method("PaintRims", &ColorPicker::PaintRims);
    v.method("PaintWindows", &ColorPicker::PaintWindows);
    v.method("PaintHeadlight", &ColorPicker::PaintHeadlight);
    v.method("PaintArrows", &ColorPicker::PaintArrows);
  }

 private:
  enum class Target { Body, Rims, Tint, Headlight, Arrows };
  void HsvFromRgb();
  void RgbFromHsv();
  void SendChange();
  void PaintTarget(Target t);
};

}  // namespace Tintorel

ENG_ENUM_NAMES(Tintorel::ColorValues, "R", "G", "B", "A", "Hue", "Saturation", "Value");
