/*
 * Shows three assist switches for the selected car and stores what the player sets. Each handler
 * passes its key and widgets to Apply, which reads the toggle, stores 1 or 0, redraws the on and
 * off objects and then calls UpdateDrivingAssists. That call is given no value, so the key is
 * written before it.
 */
#include "ownership/driving_assists_setup_window.h"

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/ui/controls.h"
#include "player_car/vehicle_upgrade_and_setup.h"
#include "shell/core/keys.h"
#include "shell/core/show.h"

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(DrivingAssistsSetupWindow);

namespace {

void ShowState(Toggle* t, GameObject* on, GameObject* off, bool state) {
  // Set without notifying, so that showing a stored state does not raise the toggle's change
  // event.
  if (t) t->SetIsOnWithoutNotify(state);
  Show(on, state);
  Show(off, !state);
}

void Apply(const IntKeyFamily& key, Toggle* t, GameObject* on, GameObject* off) {
  // A missing toggle counts as off.
  const bool state = t && t->isOn();
  key.Set(keys::SelectedCar.Get(), state ? 1 : 0);
  ShowState(t, on, off, state);
  if (VehicleUpgradeAndSetup* up = VehicleUpgradeAndSetup::obj) up->UpdateDrivingAssists();
}

}  // namespace

void DrivingAssistsSetupWindow::OnEnable() {
  carId = keys::SelectedCar.Get();
  ShowState(absToggle, absToggleOn, absToggleOff, keys::CarAbs.Get(carId) == 1);
  ShowState(espToggle, espToggleOn, espToggleOff, keys::CarEsp.Get(carId) == 1);
  ShowState(tcsToggle, tcsToggleOn, tcsToggleOff, keys::CarTcs.Get(carId) == 1);
  if (VehicleUpgradeAndSetup* up = VehicleUpgradeAndSetup::obj) up->UpdateDrivingAssists();
}

void DrivingAssistsSetupWindow::ApplyAbs() { Apply(keys::CarAbs, absToggle, absToggleOn, absToggleOff); }
void DrivingAssistsSetupWindow::ApplyEsp() { Apply(keys::CarEsp, espToggle, espToggleOn, espToggleOff); }
void DrivingAssistsSetupWindow::ApplyTcs() { Apply(keys::CarTcs, tcsToggle, tcsToggleOn, tcsToggleOff); }

}  // namespace offroad
