#pragma once
// The run-time tuning window: one row per field the driven car's modules
// mark with ShowInSettings (marked_fields.h), in columns under section
// titles, each with buttons that step the value within its range.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflect.h"
#include "vehicle/debug/marked_fields.h"
#include "vehicle/vehicle_common.h"

namespace eng {
class Button;
class GameObject;
class Prefab;
class Text;
}  // namespace eng

namespace offroad {

class VehicleChanger;
class VehicleController;

class Settings : public eng::Behaviour {
 public:
  struct Setting {
    // The marked field: where it lives and what it holds. Read and written
    // only while its owner lives.
    struct Field {
      enum class Kind { Float, Bool } kind = Kind::Float;
      void* ptr = nullptr;
      std::string name;
    } field;
    Ref<eng::Component> obj;  // the field's owner
    Ref<eng::Text> nameField, valueField;
    Ref<eng::Button> leftButton, rightButton;
    Ref<eng::GameObject> settingObject;  // the row
    float min = 0, max = 1, step = 0.1f;

    bool Live() const { return obj && field.ptr; }
    float Get() const;
    // Value -/+ step, within [min, max]; a bool field flips either way.
    void Increment();
    void Decrement();
    std::string ValueText() const;
  };

  Ref<VehicleChanger> vehicleChanger;
  Ref<VehicleController> vc;
  std::vector<Setting> settingList;
  std::shared_ptr<eng::Prefab> settingTemplate;  // the row: children "Name", "Value", "Left", "Right"
  float startXOffset = 230;
  float startYOffset = -60;
  float xOffset = 0, yOffset = 0;
  float xStep = 400;
  float yStep = -16;
  float yLimit = -500;
  static constexpr const char* kFont = "Fonts/DroidSansMono";

  void Start() override;
  void Update() override;
  // Rows and titles for the car anew.
  void Redraw();
  // Every row and title gone.
  void Clear();

  // Collects a module's marked fields as rows (the Marked(r) visitor).
  struct Rows {
    Settings& window;
    eng::Component* owner;
    void setting(std::string_view name, float& f, const ShowInSettings& m);
    void setting(std::string_view name, bool& b, const ShowInSettings& m);
    template <class T>
    void telemetry(std::string_view, const T&) {}
  };

  template <class V>
  void Visit(V& v) {
    v.field("vehicleChanger", vehicleChanger);
    v.field("settingTemplate", settingTemplate);
    v.field("startXOffset", startXOffset);
    v.field("startYOffset", startYOffset);
    v.field("xStep", xStep);
    v.field("yStep", yStep);
    v.field("yLimit", yLimit);
    v.method("Redraw", &Settings::Redraw);
  }

 private:
  void Title(const std::string& text, bool sub);
  void AddRow(std::string_view name, Setting::Field::Kind kind, void* ptr, const ShowInSettings& m, eng::Component* owner);
  void NewColumn();
  std::vector<Ref<eng::GameObject>> titles_;
};

}  // namespace offroad
