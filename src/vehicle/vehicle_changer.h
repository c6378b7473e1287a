/*
 * Declares the component that selects a car from a list, by index, by pointer or by stepping to
 * the next one. The selection is only an index into the list, so it depends on list order.
 * Changing the fields directly switches no car until one of the methods that apply them runs.
 */
#pragma once
// The list of drivable vehicles and which of them is driven.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflect.h"
#include "vehicle/vehicle_common.h"

namespace offroad {

class VehicleController;

class VehicleChanger : public eng::Behaviour {
 public:
  // Entries may go null when a car is destroyed; RemoveMissingVehicles drops them.
  std::vector<Ref<VehicleController>> vehicles;
  int currentIndex = 0;
  std::string vehicleTag = "Vehicle";
  // While set, ActiveVehicleController returns null, though CurrentVehicle still gives the
  // selected car.
  bool deactivateAll = false;
  bool characterBased = false;

  void RemoveMissingVehicles();
  void FindVehicles();
  VehicleController* CurrentVehicle();
  VehicleController* ActiveVehicleController();
  void ChangeVehicle(int index);
  void ChangeVehicle(VehicleController* v);
  // Wraps round: with three cars and index 2 it asks for 3, which ChangeVehicle turns into 0.
  void NextVehicle() { ChangeVehicle(currentIndex + 1); }
  VehicleController* NearestVehicleFrom(const eng::GameObject& o);
  void DeactivateAllExceptActive();
  void DeactivateAllIncludingActive();
  static void SetCameras(VehicleController* vehicle, bool state);
  bool DeactivateAll() const { return deactivateAll; }
  void SetDeactivateAll(bool b) { deactivateAll = b; }
  bool CharacterBased() const { return characterBased; }
  void SetCharacterBased(bool b) { characterBased = b; }

  template <class V>
  void Visit(V& v) {
    v.field("vehicles", vehicles);
    v.field("currentIndex", currentIndex);
    v.field("vehicleTag", vehicleTag);
    v.field("deactivateAll", deactivateAll);
    v.method("NextVehicle", &VehicleChanger::NextVehicle);
    v.method("FindVehicles", &VehicleChanger::FindVehicles);
  }
};

}  // namespace offroad

