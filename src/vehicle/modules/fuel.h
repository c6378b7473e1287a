#pragma once
// Burns fuel while the engine runs, measures consumption, stops the engine
// on an empty tank (the game's out-of-fuel sequence) and restarts it once
// there is fuel again.
#include "vehicle/vehicle_common.h"

namespace offroad {

class VehicleController;

struct FuelSettings {
  bool useFuel = false;      // car templates switch it on
  float capacity = 50;       // litres
  float efficiency = 0.45f;  // litres per hour at full power (at least 25 l/h are burnt); the setup code sets it
  float baseEfficiency = 0;  // litres per hour, the setup code's base for efficiency

  template <class V>
  void Visit(V& v) {
    v.field("useFuel", useFuel);
    v.field("capacity", capacity);
    v.field("efficiency", efficiency);
    v.field("baseEfficiency", baseEfficiency);
  }
};

class Fuel : public FuelSettings {
 public:
  float amount = 50;              // litres in the tank; a scene gives the fill at start
  float unitConsumption = 0;      // litres per 100 km, 0..99.9
  float consumptionPerHour = 0;   // litres per hour
  float distanceTraveled = 0;     // metres in the last step
  float measuredConsumption = 0;  // litres in the last step
  VehicleController* vc = nullptr;

  void Initialize(VehicleController* v) { vc = v; }
  void Update();
  bool HasFuel() const { return !useFuel || amount > 0; }
  float FuelPercentage() const { return capacity > 0 ? Mathf::Clamp01(amount / capacity) : 0.0f; }
  float ConsumptionLitersPerSecond() const { return consumptionPerHour / 3600.0f; }
  float ConsumptionLitersPer100Kilometers() const { return unitConsumption; }
  float ConsumptionKilometersPerLiter() const { return unitConsumption != 0 ? 100.0f / unitConsumption : 0.0f; }
  float ConsumptionMPG() const { return unitConsumption != 0 ? 282.5f / unitConsumption : 0.0f; }

  template <class V>
  void Visit(V& v) {
    FuelSettings::Visit(v);
    v.field("amount", amount);
  }

 private:
  void OutOfFuel(bool stopEngine);
};

}  // namespace offroad
