/*
 * Drains the tank while the engine runs, derives the consumption figures from the same step, and
 * drives the engine's state from the fuel level. An engine that is off is started again on each
 * Update while fuel remains, whatever stopped it.
 */
#include "vehicle/modules/fuel.h"

#include "platform/core/time.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/vehicle_host.h"

namespace offroad {

using eng::Time;

void Fuel::OutOfFuel(bool stopEngine) {
  if (stopEngine) vc->engine.Stop();
  VehicleHost* host = VehicleHost::current;
  if (!host) return;
  if (host->HasFuelController()) host->ShowOutOfFuelPanel();
  host->PlayNoFuel();
  host->HideMoveCarButton();
  host->LockCarSettingsButton();
}

void Fuel::Update() {
  const float dt = Time::fixedDeltaTime;
  if (!useFuel) {
    unitConsumption = consumptionPerHour = 0;
    return;
  }
  Engine& e = vc->engine;
  if (e.isRunning) {
    float p = e.maxPower != 0 ? e.power / e.maxPower : 0.0f;
    consumptionPerHour = Mathf::Max(25.0f, p * efficiency);
    // The clamp lands on exactly 0, which the equality tests on amount rely on.
    amount = Mathf::Clamp(amount - consumptionPerHour / 3600.0f * dt, 0.0f, capacity);
    if (amount == 0 && e.isRunning) OutOfFuel(true);
    distanceTraveled = vc->Speed() * dt;
    measuredConsumption = consumptionPerHour / 3600.0f * dt;
    // Hundreds of km per hour: 20 m/s gives 0.72, so 25 l/h reads as 34.7 l/100 km. At standstill
    // d is 0 and the division is skipped.
    float d = dt > 0 ? distanceTraveled * (3600.0f / dt) / 100000.0f : 0.0f;
    unitConsumption = d == 0 ? 0.0f : Mathf::Clamp(measuredConsumption * (3600.0f / dt) / d, 0.0f, 99.9f);
  } else {
    unitConsumption = consumptionPerHour = 0;
    if (amount > 0) {
      e.Start();
    } else if (amount == 0) {
      VehicleHost* host = VehicleHost::current;
      bool showing = host && host->OutOfFuelPanelShowing();
      bool teleported = host && host->FuelTeleported();
      bool venue = host && host->PlayerCarInVenue();
      // Passes false because another Stop() would restamp stoppedTime and restart the stop
      // sequence on each step.
      if (!showing && !teleported && !venue) OutOfFuel(false);
    }
  }
}

}  // namespace offroad
