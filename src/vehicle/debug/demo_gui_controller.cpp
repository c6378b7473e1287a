/*
 * Picks one key hint per frame for the driven car and lets scene buttons show at most one of three
 * windows or reload the scene. Update feeds the changer's active car through Prompt into the text,
 * while the toggle methods share Toggle.
 */
#include "vehicle/debug/demo_gui_controller.h"

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/ui/graphic.h"
#include "vehicle/vehicle_changer.h"
#include "vehicle/vehicle_controller.h"

namespace offroad {

using eng::GameObject;

// The trailer hint is tested first, so it hides the recovery hint when both apply. A car that is
// itself a trailer, or already tows one, skips the distance search.
std::string DemoGUIController::Prompt(const VehicleController* car) {
  if (!car) return "";
  const TrailerHandler& th = car->trailer;
  if (!th.isTrailer && !th.attached) {
    const Vector3 p = car->transform()->position();
    for (GameObject* t : th.trailerGOs)
      if (t && t->activeInHierarchy() && Vec3::Distance(t->transform()->position(), p) <= th.attachDistanceThreshold)
        return "Press T to attach trailer.";
  }
  if (car->flipOver.enabled && car->flipOver.manual && car->flipOver.flippedOver) return "Press P to recover the vehicle.";
  return "";
}

void DemoGUIController::Update() {
  if (!promptText) return;
  promptText->text = Prompt(vehicleChanger ? vehicleChanger->ActiveVehicleController() : nullptr);
}

void DemoGUIController::Toggle(GameObject* window) {
  // Unset windows are skipped. The chosen one flips and the rest close, so pressing the button of
  // an open window leaves none open.
  for (GameObject* w : {helpWindow.get(), settingsWindow.get(), telemetryWindow.get()}) {
    if (!w) continue;
    w->SetActive(w == window ? !w->activeSelf() : false);
  }
}

void DemoGUIController::ToggleHelpWindow() { Toggle(helpWindow); }
void DemoGUIController::ToggleSettingsWindow() { Toggle(settingsWindow); }
void DemoGUIController::ToggleTelemetryWindow() { Toggle(telemetryWindow); }

void DemoGUIController::ResetScene() {
  const int index = eng::SceneManager::GetActiveScene().buildIndex;
  // A negative build index cannot select a scene, so the name is used then.
  if (index >= 0) eng::SceneManager::LoadScene(index);
  else eng::SceneManager::LoadScene(eng::SceneManager::GetActiveScene().name);
}

ENG_REGISTER_COMPONENT(DemoGUIController);

}  // namespace offroad
