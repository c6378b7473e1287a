/*
 * Marks the selected car's stored drivetrain, and on a choice stores the new one before
 * VehicleUpgradeAndSetup is told to update.
 */
#include "ownership/drivetrain_setup_window.h"

#include "platform/core/reflect_json.h"
#include "player_car/vehicle_upgrade_and_setup.h"
#include "shell/core/keys.h"
#include "shell/core/show.h"

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(DrivetrainSetupWindow);

void DrivetrainSetupWindow::ShowMark(int d) {
  // An unknown value leaves the marks as they were.
  if (d < 0 || d > 2) return;
  Show(awdSelected, d == 0);
  Show(fwdSelected, d == 1);
  Show(rwdSelected, d == 2);
}

void DrivetrainSetupWindow::OnEnable() {
  carId = keys::SelectedCar.Get();
  ShowMark(keys::CarDrivetrain.Get(carId));
}

void DrivetrainSetupWindow::SelectDrivetrain(int d) {
  // Read again, so the choice goes to the car selected now.
  carId = keys::SelectedCar.Get();
  if (d >= 0 && d <= 2) {
    keys::CarDrivetrain.Set(carId, d);
    ShowMark(d);
  }
  if (VehicleUpgradeAndSetup* up = VehicleUpgradeAndSetup::obj) up->UpdateDrivetrain();
}

}  // namespace offroad
