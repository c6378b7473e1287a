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
class MobileInputManager;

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

class CheckPointManager : public eng::Behaviour {
 public:
  static inline eng::Ref<CheckPointManager> obj;

  std::vector<eng::Ref<eng::GameObject>> checkPoints;
  eng::Ref<eng::GameObject> checkPointText;
  eng::Ref<eng::GameObject> wrongWayText;
  eng::Ref<eng::GameObject> checkpointArrow;
  eng::Ref<eng::GameObject> checkPointImage;
  std::vector<eng::Ref<eng::GameObject>> spawnPlaceholder;  // [0] carries the saved pose
  int currentCheckpoint = 0;

  void Awake() override;
  void Start() override;
  // Moves placeholder 0 to the saved pose, or beside the shop for a new player.
  void UpdateSpawnPoint();
  void ActivateNextCheckpoint();

  template <class V>
  void Visit(V& v) {
    v.field("checkPoints", checkPoints);
    v.field("checkPointImage", checkPointImage);
    v.field("spawnPlaceholder", spawnPlaceholder);
    v.method("UpdateSpawnPoint", &CheckPointManager::UpdateSpawnPoint);
    v.method("ActivateNextCheckpoint", &CheckPointManager::ActivateNextCheckpoint);
  }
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

// Switches the touch input on when the scene starts.
class InputChanger : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> desktopInputManager;
  eng::Ref<MobileInputManager> mobileInputManager;

  void Start() override;

  template <class V>
  void Visit(V& v) {
    v.field("desktopInputManager", desktopInputManager);
    v.field("mobileInputManager", mobileInputManager);
  }
};

}  // namespace offroad
