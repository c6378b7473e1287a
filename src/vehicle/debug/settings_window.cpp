/*
 * Builds and runs a grid of rows that edit the driven car's fields in place. Update watches for a
 * change of car and calls Redraw, which clears the old rows and passes a Rows visitor to each
 * module; every field visited reaches AddRow, which clones the template and wires its buttons. A
 * row holds a raw pointer to its field plus a reference to the component that owns it, and checks
 * that owner before each access. Title, AddRow and NewColumn share the xOffset and yOffset cursor,
 * so the order of calls in Redraw is the layout.
 */
#include "vehicle/debug/settings_window.h"

#include <algorithm>

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "vehicle/debug/gauges.h"
#include "vehicle/vehicle_changer.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/wheel_controller.h"

namespace offroad {

using eng::GameObject;

// --- Setting

float Settings::Setting::Get() const {
  // The pointer alone cannot tell that its car is gone; the owner reference is checked before it
  // is followed.
  if (!Live()) return 0;
  return field.kind == Field::Kind::Bool ? (*static_cast<bool*>(field.ptr) ? 1.0f : 0.0f)
                                         : *static_cast<float*>(field.ptr);
}

void Settings::Setting::Increment() {
  if (!Live()) return;
  if (field.kind == Field::Kind::Bool) {
    bool& b = *static_cast<bool*>(field.ptr);
    b = !b;
    return;
  }
  float& f = *static_cast<float*>(field.ptr);
  // The clamp also pulls in a value that began outside the range: with a range of 10 to 1000 and a
  // step of 10, 995 goes to 1000, and 5 goes to 15 but 1200 drops to 1000.
  f = Mathf::Clamp(f + step, min, max);
}

void Settings::Setting::Decrement() {
  if (!Live()) return;
  if (field.kind == Field::Kind::Bool) {
    // A bool has just two states, so both buttons flip it.
    Increment();
    return;
  }
  float& f = *static_cast<float*>(field.ptr);
  f = Mathf::Clamp(f - step, min, max);
}

std::string Settings::Setting::ValueText() const {
  if (!Live()) return "";
  if (field.kind == Field::Kind::Bool) return *static_cast<bool*>(field.ptr) ? "on" : "off";
  // As many decimals as the step needs, so a step of 0.05 shows.
  const float s = std::fabs(step);
  // A step of 10 shows no decimals, 0.5 shows one and 0.05 shows two. A step of 0 counts as whole
  // numbers.
  const char* pattern = s >= 1 || s == 0 ? "0" : s >= 0.1f ? "0.0" : "0.00";
  return FormatNumber(*static_cast<float*>(field.ptr), pattern);
}

// --- Rows

void Settings::Rows::setting(std::string_view name, float& f, const ShowInSettings& m) {
  window.AddRow(name, Setting::Field::Kind::Float, &f, m, owner);
}

void Settings::Rows::setting(std::string_view name, bool& b, const ShowInSettings& m) {
  window.AddRow(name, Setting::Field::Kind::Bool, &b, m, owner);
}

// --- Settings

void Settings::Start() {
  if (!vehicleChanger) vehicleChanger = eng::FindObjectOfType<VehicleChanger>();
}

void Settings::Update() {
  VehicleController* active = vehicleChanger ? vehicleChanger->ActiveVehicleController() : nullptr;
  // Rows point into one car's fields, so a different car needs a full rebuild; the same car only
  // needs its texts refreshed.
  if (active != vc.get()) {
    vc = active;
    Redraw();
  }
  if (!active) {
    if (!settingList.empty() || !titles_.empty()) Clear();
    return;
  }
  // Rewritten every frame, so a button press or a change made by other code shows up without a
  // redraw.
  for (Setting& s : settingList)
    if (s.valueField) s.valueField->text = s.ValueText();
}

void Settings::Clear() {
  // Destroy removes the scene objects; the lists are emptied afterwards, as they only hold
  // references to them.
  for (Setting& s : settingList)
    if (s.settingObject) eng::Destroy(s.settingObject.get());
  for (auto& t : titles_)
    if (t) eng::Destroy(t.get());
  settingList.clear();
  titles_.clear();
}

void Settings::NewColumn() {
  // Moves right by one column and back to the top. The x offset is reset only in Redraw.
  xOffset += xStep;
  yOffset = startYOffset;
}

void Settings::Title(const std::string& text, bool sub) {
  // Offsets grow downwards as negative numbers, so this leaves a gap of 6 above a main title; a
  // subtitle sits close under what precedes it.
  if (!sub) yOffset -= 6;
  GameObject* go = GameObject::Create(text, transform());
  auto* rt = go->AddComponent<eng::RectTransform>();
  // Anchors and pivot at the top left make the offsets count from the window's corner.
  rt->anchorMin = rt->anchorMax = rt->pivot = {0, 1};
  // Titles start 30 to the left of the rows, which makes the rows look indented.
  rt->anchoredPosition = {xOffset - 30, yOffset};
  rt->sizeDelta = {200, 15};
  auto* t = go->AddComponent<eng::Text>();
  t->text = text;
  t->font = kFont;
  t->fontSize = 12;
  t->fontStyle = sub ? eng::FontStyle::Normal : eng::FontStyle::Bold;
  t->alignment = eng::TextAnchor::MiddleLeft;
  t->raycastTarget = false;
  titles_.emplace_back(go);
  yOffset += yStep;
}

void Settings::AddRow(std::string_view name, Setting::Field::Kind kind, void* ptr, const ShowInSettings& m,
                      eng::Component* owner) {
  // Only rows depend on the template, so titles still appear without it.
  if (!settingTemplate) {
    eng::Log::Warning("Settings: no row template set; the tuning window stays empty.");
    return;
  }
  GameObject* row = eng::Instantiate(settingTemplate, transform());
  if (!row) return;
  row->name = std::string(name);
  if (auto* rt = row->GetComponent<eng::RectTransform>()) rt->anchoredPosition = {xOffset, yOffset};
  Setting s;
  s.field = {kind, ptr, std::string(name)};
  // Live() tests this reference, so the owner must be the component whose lifetime covers the
  // field.
  s.obj = owner;
  s.min = m.min;
  s.max = m.max;
  s.step = m.step;
  s.settingObject = row;
  // A template may lack some of these children; what is not found stays unset and its step is
  // skipped.
  auto child = [&](const char* n) -> GameObject* {
    eng::Transform* t = row->transform()->Find(n);
    return t ? t->gameObject() : nullptr;
  };
  if (GameObject* n = child("Name")) s.nameField = n->GetComponent<eng::Text>();
  if (GameObject* v = child("Value")) s.valueField = v->GetComponent<eng::Text>();
  if (GameObject* l = child("Left")) s.leftButton = l->GetComponent<eng::Button>();
  if (GameObject* r = child("Right")) s.rightButton = r->GetComponent<eng::Button>();
  // The label from the mark wins over the field's own name.
  if (s.nameField) s.nameField->text = m.name.empty() ? std::string(name) : std::string(m.name);
  if (s.valueField) s.valueField->text = s.ValueText();
  // By index: the list may grow after the listener is added.
  const size_t i = settingList.size();
  if (s.leftButton)
    s.leftButton->onClick.AddListener([this, i] {
      if (i < settingList.size()) settingList[i].Decrement();
    });
  if (s.rightButton)
    s.rightButton->onClick.AddListener([this, i] {
      if (i < settingList.size()) settingList[i].Increment();
    });
  settingList.push_back(std::move(s));
  yOffset += yStep;
  // Checked after each row, never after a title. From -60 in steps of -16, the 28th row of a
  // column without titles brings the offset to -508, past -500, and the next row opens a new
  // column.
  if (yOffset < yLimit) NewColumn();
}

void Settings::Redraw() {
  // The last car's rows and titles go first, or the new ones would lie over them.
  Clear();
  xOffset = startXOffset;
  yOffset = startYOffset;
  VehicleController* car = vc;
  if (!car) return;
  // The engine, transmission, steering and assist fields are guarded by the car component.
  Rows r{*this, car};
  Title("Engine", false);
  car->engine.Marked(r);
  car->engine.forcedInduction.Marked(r);
  Title("Transmission", false);
  car->transmission.Marked(r);
  Title("Steering", false);
  car->steering.Marked(r);
  Title("Driving Assists", false);
  Title("TCS", true);
  car->drivingAssists.tcs.Marked(r);
  Title("ABS", true);
  car->drivingAssists.abs.Marked(r);
  Title("Stability", true);
  car->drivingAssists.stability.Marked(r);
  Title("Drift Assist", true);
  car->drivingAssists.driftAssist.Marked(r);
  for (size_t i = 0; i < car->axles.size(); ++i) {
    // Rows keep pointers into these elements, so Redraw has to follow if the axles are ever moved
    // in memory.
    Axle& axle = car->axles[i];
    const std::string n = std::to_string(i + 1);
    // Each axle starts at the top of its own column, however full the last one was.
    NewColumn();
    Title("Axle " + n, false);
    axle.Marked(r);
    axle.MarkedGeometry(r);
    const std::pair<Wheel*, const char*> sides[] = {{&axle.leftWheel, "Left Wheel, Axle "},
                                                    {&axle.rightWheel, "Right Wheel, Axle "}};
    for (auto [wheel, title] : sides) {
      Title(title + n, false);
      if (WheelController* wc = wheel->wheelController) {
        // A wheel controller is a component of its own, so its rows are guarded by it and not by
        // the car.
        Rows wr{*this, wc};
        wc->Marked(wr);
      }
    }
  }
}

ENG_REGISTER_COMPONENT(Settings);

}  // namespace offroad
