#pragma once
// The package's desktop prompt line and window switcher: a hint of the key
// that applies now, and the help, tuning and telemetry windows, one at a
// time, opened from buttons wired in the scene.
#include <string>

#include "platform/core/component.h"
#include "platform/core/reflect.h"
#include "vehicle/vehicle_common.h"

namespace eng {
class GameObject;
class Text;
}  // namespace eng

namespace offroad {

class VehicleChanger;
class VehicleController;

class DemoGUIController : public eng::Behaviour {
 public:
  Ref<VehicleChanger> vehicleChanger;
  Ref<eng::Text> promptText;
  Ref<eng::GameObject> helpWindow, settingsWindow, telemetryWindow;

  // The key hint for the driven car ("" when none applies).
  static std::string Prompt(const VehicleController* car);

  void Update() override;
  void ToggleHelpWindow();
  void ToggleSettingsWindow();
  void ToggleTelemetryWindow();
  // Loads the running scene afresh.
  void ResetScene();

  template <class V>
  void Visit(V& v) {
    v.field("vehicleChanger", vehicleChanger);
    v.field("promptText", promptText);
    v.field("helpWindow", helpWindow);
    v.field("settingsWindow", settingsWindow);
    v.field("telemetryWindow", telemetryWindow);
    v.method("ToggleHelpWindow", &DemoGUIController::ToggleHelpWindow);
    v.method("ToggleSettingsWindow", &DemoGUIController::ToggleSettingsWindow);
    v.method("ToggleTelemetryWindow", &DemoGUIController::ToggleTelemetryWindow);
    v.method("ResetScene", &DemoGUIController::ResetScene);
  }

 private:
  void Toggle(eng::GameObject* window);
};

}  // namespace offroad
