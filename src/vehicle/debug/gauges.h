#pragma once
// The package dashboard: analogue gauges with a turning needle, digital
// readouts, warning lamps, and the controller that feeds them from the car
// the vehicle changer drives.
#include <string>

#include "platform/core/component.h"
#include "platform/core/reflect.h"
#include "platform/math/mathf.h"
#include "vehicle/vehicle_common.h"

namespace eng {
class GameObject;
class Image;
class Text;
}  // namespace eng

namespace offroad {

class VehicleChanger;
class VehicleController;

class AnalogGauge : public eng::Behaviour {
 public:
  float maxValue = 100;
  float startAngle = 574;  // degrees about z at 0
  float endAngle = 330;    // degrees about z at maxValue
  float needleSmoothing = 0;  // 0..1: the share of the old angle kept each frame
  bool lockAtStart = false;
  bool lockAtEnd = false;
  Ref<eng::GameObject> needle;  // the child "Needle" when not set
  float currentValue = 0;
  float angle = 0;
  float prevAngle = 0;
  float percent = 0;

  float Value() const { return currentValue; }
  void SetValue(float v);
  void Awake() override;
  void Start() override;
  void Update() override;

  template <class V>
  void Visit(V& v) {
    v.field("maxValue", maxValue);
    v.field("startAngle", startAngle);
    v.field("endAngle", endAngle);
    v.field("needleSmoothing", needleSmoothing);
    v.field("lockAtStart", lockAtStart);
    v.field("lockAtEnd", lockAtEnd);
    v.field("needle", needle);
    v.method("SetValue", &AnalogGauge::SetValue);
  }
};

// A number (smoothed) or a text on a readout, with an optional bar.
class DigitalGauge : public eng::Behaviour {
 public:
  bool displayNumerical = true;
  float numericalValue = 0;
  std::string stringValue;
  std::string format = "0.0";  // digits after the point, as the "0.0" pattern shows them
  float numericalSmoothing = 0.5f;
  std::string unit;
  bool dynamicLine = false;  // the bar's width follows the value
  float maxValue = 100;
  Ref<eng::Text> readout;   // its own text
  Ref<eng::Image> line;     // the child "Line"'s image, when there is one
  float fullLineWidth = 0;
  float prevNumericalValue = 0;

  void Start() override;
  void Update() override;

  template <class V>
  void Visit(V& v) {
    v.field("displayNumerical", displayNumerical);
    v.field("numericalValue", numericalValue);
    v.field("stringValue", stringValue);
    v.field("format", format);
    v.field("numericalSmoothing", numericalSmoothing);
    v.field("unit", unit);
    v.field("dynamicLine", dynamicLine);
    v.field("maxValue", maxValue);
  }
};

// A warning lamp: its image in the active colour while on.
class DashLight : public eng::Behaviour {
 public:
  bool active = false;
  Ref<eng::Image> icon;
  Color originalColor = Color::white;
  Color activeColor{1, 1, 1, 1};

  bool Active() const { return active; }
  void SetActive(bool a);
  void Start() override;

  template <class V>
  void Visit(V& v) {
    v.field("active", active);
    v.field("activeColor", activeColor);
    v.method("SetActive", &DashLight::SetActive);
  }
};

// Draws one diagonal line through its object at start (a layout aid).
class AutoAnalogGauge : public eng::Behaviour {
 public:
  void Start() override;
  template <class V>
  void Visit(V&) {}
};

class DashGUIController : public eng::Behaviour {
 public:
  Ref<VehicleController> vehicleController;
  Ref<VehicleChanger> vehicleChanger;
  Ref<AnalogGauge> analogRpmGauge, analogSpeedGauge, analogFuelGauge;
  Ref<eng::GameObject> lowFuelIcon, noFuelIcon;
  Ref<DigitalGauge> digitalSpeedGauge, digitalGearGauge;

  // Which fuel lamp a fill fraction lights: 0 none, 1 low, 2 empty.
  static int FuelLamp(float fraction);

  void Start() override;
  void Update() override;

  template <class V>
  void Visit(V& v) {
    v.field("vehicleChanger", vehicleChanger);
    v.field("analogRpmGauge", analogRpmGauge);
    v.field("analogSpeedGauge", analogSpeedGauge);
    v.field("analogFuelGauge", analogFuelGauge);
    v.field("lowFuelIcon", lowFuelIcon);
    v.field("noFuelIcon", noFuelIcon);
    v.field("digitalSpeedGauge", digitalSpeedGauge);
    v.field("digitalGearGauge", digitalGearGauge);
  }

 private:
  void SetGauge(AnalogGauge* g, float value);
  void SetIcon(eng::GameObject* icon, bool on);
};

// The number as a "0.0"-style pattern shows it: as many decimals as the
// pattern has zeros after its point.
std::string FormatNumber(float value, const std::string& pattern);

}  // namespace offroad
