#pragma once
// The game's one handle on the player's car: which car is driven, where it
// spawns, the venue it stands in; the spawn placeholders; the stored car state
// that carries the car from one run to the next; and the input switch-on.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/math/mathf.h"
#include "vehicle/vehicle_common.h"
#include "vehicle/modules/transmission.h"

namespace eng {
class GameObject;
class Transform;
}  // namespace eng

namespace offroad {

class VehicleController;
class VehicleChanger;

class SpawnCar : public eng::Behaviour {
 public:
  static inline eng::Ref<SpawnCar> obj;

  eng::Ref<eng::Transform> spawnPlaceholder;  // used by the last spawn
  eng::Ref<eng::GameObject> createdCar;
  eng::Ref<VehicleController> vc;
  TransmissionType initialTransmissionType = TransmissionType::Manual;
  eng::Ref<eng::GameObject> garageDoorAnimator;
  bool inCarService = false;
  bool inGarage = false;
  bool inShop = false;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  // Creates the player's car from the stored state.
  void SpawnCarAtPosition();
  // A catalogue car at a pose with a fraction of a full tank (test drive).
  void SpawnTemporaryCar(int carIndex, const Vector3& position, const Quaternion& rotation, float fuelPercent);
  // Makes the car the only one the input drives; null empties the list.
  void SetActiveVehicleForInput(VehicleController* targetVehicle);
  void EvacuateBrokenCar();
  void SpawnNextCarDebug();

  template <class V>
  void Visit(V& v) {
    v.field("inShop", inShop);
    v.field("inGarage", inGarage);
    v.field("inCarService", inCarService);
    v.method("SpawnCarAtPosition", &SpawnCar::SpawnCarAtPosition);
    v.method("EvacuateBrokenCar", &SpawnCar::EvacuateBrokenCar);
    v.method("SpawnNextCarDebug", &SpawnCar::SpawnNextCarDebug);
  }

 private:
  VehicleChanger* Changer();
  eng::GameObject* CreateCar(const std::string& resourcePath, const Vector3& position, const Quaternion& rotation);
  void TakeCar(eng::GameObject* car);
  void RestoreCargo();
  eng::Routine DestroyPreviousAndUpdateChanger();
  // Cars replaced before the routine that removes them ran (two spawns in one frame).
  std::vector<eng::Ref<eng::GameObject>> replaced_;
};

// The nine stored keys of where and how the car resumes. Callers mark the
// state dirty and move the spawn point themselves, as their rows say.
struct SaveCarState {
  static void Save(const Vector3& position, const Vector3& euler, float lift, float fuel, bool inGarage);
  static void Save(const eng::Transform* pose, float lift, float fuel, bool inGarage);
  // Only the six pose keys (the map teleport).
  static void SavePose(const Vector3& position, const Vector3& euler, float lift);
  static void SavePose(const eng::Transform* pose, float lift);
};

// Shared by the files of this group.
namespace spawn {

// A stored pose is used only when every coordinate is a number.
bool AllFinite(const Vector3& v);

}  // namespace spawn

}  // namespace offroad
