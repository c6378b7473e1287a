/*
 * Turns car state into needle angles, readout text, bar widths and lamp colours. DashGUIController
 * fetches the active car each frame and pushes its values into the gauges, and each gauge does its
 * own smoothing and drawing in its own Update. Start and Awake fill in unset references and
 * capture the resting width and colour that later updates scale from or return to.
 */
#include "vehicle/debug/gauges.h"

#include <cstdio>
#include <memory>

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "vehicle/vehicle_changer.h"
#include "vehicle/vehicle_controller.h"

namespace offroad {

using eng::GameObject;

// Only the zeros or hashes straight after the first point count: "0.00" turns 3.14159 into "3.14",
// and "0" turns it into "3". Any other character ends the count.
std::string FormatNumber(float value, const std::string& pattern) {
  const size_t point = pattern.find('.');
  int decimals = 0;
  if (point != std::string::npos)
    for (size_t i = point + 1; i < pattern.size() && (pattern[i] == '0' || pattern[i] == '#'); ++i) ++decimals;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, double(value));
  // "-0.0" reads as a fault on a gauge.
  std::string s = buf;
  // The sign goes only when nothing but zeros and the point follow it, so "-0.0" becomes "0.0"
  // while "-0.1" keeps its sign.
  if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  return s;
}

// --- AnalogGauge

void AnalogGauge::SetValue(float v) { currentValue = Mathf::Clamp(v, 0.0f, maxValue); }

void AnalogGauge::Awake() {
  if (!needle)
    if (eng::Transform* t = transform()->Find("Needle")) needle = t->gameObject();
}

// Smoothing blends from the previous angle, so the needle has to begin at rest rather than at 0
// degrees.
void AnalogGauge::Start() { angle = startAngle; }

void AnalogGauge::Update() {
  percent = maxValue != 0 ? Mathf::Clamp01(currentValue / maxValue) : 0.0f;
  // The end angle may lie below the start angle; the signed difference handles both directions.
  // With the defaults 574 and 330, half of maxValue gives 574 - 244 * 0.5 = 452.
  const float target = startAngle + (endAngle - startAngle) * percent;
  const float old = angle;
  // The smoothing is the share of the remaining gap kept per frame: at 0.5 a gap of 40 degrees
  // shrinks to 20, then 10. At 0 the needle jumps to the target and at 1 it stays put. Frame time
  // plays no part, so the speed of the needle depends on the frame rate.
  angle = target + (old - target) * Mathf::Clamp01(needleSmoothing);
  if (lockAtEnd) angle = endAngle;
  // Tested last, so the start lock wins when both locks are set.
  if (lockAtStart) angle = startAngle;
  prevAngle = old;
  if (needle) {
    eng::Transform* t = needle->transform();
    // Only z is replaced, which keeps any tilt the needle was given about x and y.
    Vector3 e = t->localEulerAngles();
    t->SetLocalEulerAngles({e.x, e.y, angle});
  }
}

// --- DigitalGauge

void DigitalGauge::Start() {
  if (!readout) readout = GetComponent<eng::Text>();
  if (!line)
    if (eng::Transform* t = transform()->Find("Line")) line = t->gameObject()->GetComponent<eng::Image>();
  // A text-only gauge has no number for the bar to follow.
  if (!displayNumerical) dynamicLine = false;
  // Measured once, before Update starts resizing the bar; measuring later would take an already
  // shortened bar as the full width.
  if (line)
    if (auto* rt = line->gameObject()->GetComponent<eng::RectTransform>()) fullLineWidth = rt->rect().width;
}

void DigitalGauge::Update() {
  if (!readout) return;
  std::string text = "Your Speed:\n";
  if (displayNumerical) {
    // The weight of the new value is a smoothstep of t. With smoothing 0.5, t is 0.55 and h about
    // 0.575, so going from 0 to 100 shows about 57.5 first. Smoothing 0 gives h = 1, and even
    // smoothing 1 leaves t at 0.05, so the readout still creeps towards its target.
    const float t = Mathf::Clamp01(1.05f - numericalSmoothing);
    const float h = 3 * t * t - 2 * t * t * t;
    numericalValue = numericalValue * h + prevNumericalValue * (1 - h);
    // The smoothed value itself: doubling it here would show twice the speed.
    text += FormatNumber(numericalValue, format);
    // The blend overwrites numericalValue, the same field the feeder writes. The target must
    // therefore be set again every frame, as DashGUIController does; a value written once would
    // stop at its first blend.
    prevNumericalValue = numericalValue;
  }
  text += stringValue;
  if (!unit.empty()) text += " " + unit;
  readout->text = std::move(text);
  if (line && dynamicLine)
    if (auto* rt = line->gameObject()->GetComponent<eng::RectTransform>())
      rt->SetSizeWithCurrentAnchors(eng::RectTransform::Axis::Horizontal,
                                    (maxValue != 0 ? Mathf::Clamp01(numericalValue / maxValue) : 0.0f) * fullLineWidth);
}

// --- DashLight

void DashLight::Start() {
  if (!icon) icon = GetComponent<eng::Image>();
  // Remembered before the lamp is lit, so that switching it off can restore the colour.
  if (icon) originalColor = icon->color;
}

void DashLight::SetActive(bool a) {
  active = a;
  if (icon) icon->color = a ? activeColor : originalColor;
}

// --- AutoAnalogGauge

void AutoAnalogGauge::Start() {
  // A thin unlit bar from the origin to (1, 1, 1) of the object, drawn with
  // the premultiplied particle look.
  GameObject* go = GameObject::Create("Line", transform());
  // The bar sits at the midpoint, LookRotation turns its local z along the diagonal, and the z
  // scale is the distance between the ends, about 1.73.
  const Vector3 from{0, 0, 0}, to{1, 1, 1};
  go->transform()->SetLocalPosition((from + to) * 0.5f);
  go->transform()->SetLocalRotation(Quat::LookRotation(to - from));
  go->transform()->SetLocalScale({0.01f, 0.01f, Vec3::Distance(from, to)});
  go->AddComponent<eng::MeshFilter>()->sharedMesh = eng::Resources::Load<eng::Mesh>("Primitives/Box");
  go->AddComponent<eng::MeshRenderer>()->SetSharedMaterial(
      std::make_shared<eng::Material>("Particles/Alpha Blended Premultiply Unlit"));
}

// --- DashGUIController

int DashGUIController::FuelLamp(float f) {
  // At exactly 30 % neither lamp would light; the empty lamp takes it.
  if (f <= 0.3f) return 2;
  // A fraction of 0.4 lights the low lamp, while 0.55 itself already lights none.
  if (f < 0.55f) return 1;
  return 0;
}

void DashGUIController::Start() {
  if (!vehicleChanger) vehicleChanger = eng::FindObjectOfType<VehicleChanger>();
}

void DashGUIController::SetGauge(AnalogGauge* g, float value) {
  if (g) g->SetValue(Mathf::Clamp(value, 0.0f, g->maxValue));
}

void DashGUIController::SetIcon(GameObject* icon, bool on) {
  // Acts only on a change, since this is called every frame.
  if (icon && icon->activeSelf() != on) icon->SetActive(on);
}

void DashGUIController::Update() {
  // Fetched anew each frame because the changer may have switched cars.
  vehicleController = vehicleChanger ? vehicleChanger->ActiveVehicleController() : nullptr;
  VehicleController* vc = vehicleController;
  if (!vc) {
    SetGauge(analogRpmGauge, 0);
    SetGauge(analogSpeedGauge, 0);
    SetGauge(analogFuelGauge, 0);
    if (digitalSpeedGauge) digitalSpeedGauge->numericalValue = 0;
    if (digitalGearGauge) digitalGearGauge->stringValue = "";
    return;
  }
  SetGauge(analogRpmGauge, vc->engine.RPM());
  SetGauge(analogSpeedGauge, vc->Speed() * 3.6f);
  if (digitalSpeedGauge) digitalSpeedGauge->numericalValue = vc->Speed() * 3.6f;
  if (AnalogGauge* fuel = analogFuelGauge) {
    SetGauge(fuel, vc->fuel.amount);
    // The fraction is taken from the gauge's clamped value and its own maxValue, so maxValue has
    // to be in the same unit as the fuel amount. A maxValue of 0 counts as empty. Without a fuel
    // gauge the icons are left alone.
    const int lamp = FuelLamp(fuel->maxValue > 0 ? fuel->Value() / fuel->maxValue : 0.0f);
    SetIcon(lowFuelIcon, lamp == 1);
    SetIcon(noFuelIcon, lamp == 2);
  }
  // Passed as text, so the gear is shown as it is and never blended like a number.
  if (digitalGearGauge) digitalGearGauge->stringValue = std::to_string(vc->transmission.gear);
}

ENG_REGISTER_COMPONENT(AnalogGauge);
ENG_REGISTER_COMPONENT(DigitalGauge);
ENG_REGISTER_COMPONENT(DashLight);
ENG_REGISTER_COMPONENT(AutoAnalogGauge);
ENG_REGISTER_COMPONENT(DashGUIController);

}  // namespace offroad
