/*
 * Unlocks the developer buttons and console and keeps that choice in a stored key.
 * HiddenButtonClick counts taps and opens the password field, Update compares the field each frame
 * while checkField is set, and a match turns debug mode on. Awake restores the mode from the key
 * on later runs, and HideDevButtons can clear it.
 */
#include "shell/hidden_menu.h"

#include <cstdlib>

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/resources.h"
#include "platform/core/statics.h"
#include "platform/core/transform.h"
#include "platform/log/debug_console.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/controls.h"
#include "player_car/check_point_manager.h"
#include "player_car/spawn_car.h"
#include "shell/core/keys.h"
#include "shell/core/show.h"
#include "vehicle/vehicle_controller.h"

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(HiddenMenu);
ENG_STATIC_RESET([] { HiddenMenu::debugMode = false; });

std::string HiddenMenu::DeveloperPassword() {
  // A variable that is set wins even when empty, in which case the resource is not consulted.
  if (const char* env = std::getenv(kPasswordVariable)) return env;
  auto text = Resources::Load<TextAsset>(kPasswordResource);
  if (!text) return {};
  // With no line break the search returns npos, and substr then takes the whole text.
  std::string word(text->text().substr(0, text->text().find_first_of("\r\n")));
  return word;
}

void HiddenMenu::Awake() {
  if (keys::DebugMode.Get() == 1) {
    EnableDebugMode();
    debugMode = true;
  }
}

void HiddenMenu::HiddenButtonClick() {
  // The old count is compared, so the seventh tap is the one that sees 6 and passes; the count
  // then restarts.
  if (clickCount++ != 6) return;
  Show(inputField ? inputField->gameObject() : nullptr, true);
  clickCount = 0;
  checkField = true;
}

void HiddenMenu::Update() {
  InputField* field = inputField.get();
  if (!checkField || !field) return;
  // Without a password in the build the field never opens the menu.
  const std::string password = DeveloperPassword();
  if (password.empty() || field->text() != password) return;
  EnableDebugMode();
  field->SetTextWithoutNotify("");
  Show(field->gameObject(), false);
  // Ends the per-frame comparison until seven more taps open the field again.
  checkField = false;
  keys::DebugMode.Set(1);
  debugMode = true;
}

void HiddenMenu::EnableDebugMode() {
  DebugConsole::Start();
  ShowDevButtons();
}

void HiddenMenu::ShowDevButtons() {
  for (auto& b : devButtons) Show(b.get(), true);
  for (auto& b : devButtonsAndroid) Show(b.get(), true);
}

void HiddenMenu::HideDevButtons(bool disableDevMode) {
  for (auto* list : {&devButtons, &devButtonsiOS, &devButtonsAndroid})
    for (auto& b : *list) Show(b.get(), false);
  // Without this flag the buttons disappear but debug mode stays on, and the next Awake shows them
  // again.
  if (disableDevMode) {
    keys::DebugMode.Set(0);
    debugMode = false;
  }
}

void HiddenMenu::GoToNextCheckPoint() {
  CheckPointManager* cpm = CheckPointManager::obj.get();
  if (!cpm) return;
  VehicleController* car = SpawnCar::obj ? SpawnCar::obj->vc.get() : nullptr;
  Rigidbody* rb = car ? car->gameObject()->GetComponent<Rigidbody>() : nullptr;
  if (!rb) return;
  // The body is made kinematic and put to sleep so physics does not act on it during the jump;
  // both are undone in reverse order afterwards.
  rb->SetIsKinematic(true);
  rb->Sleep();
  const int i = cpm->currentCheckpoint;
  // An index outside the list, or an empty entry, leaves the car where it is, yet the body is
  // still woken and released.
  if (i >= 0 && size_t(i) < cpm->checkPoints.size())
    if (GameObject* cp = cpm->checkPoints[size_t(i)].get())
      car->transform()->SetPositionAndRotation(cp->transform()->position(), cp->transform()->rotation());
  rb->WakeUp();
  rb->SetIsKinematic(false);
}

}  // namespace offroad
