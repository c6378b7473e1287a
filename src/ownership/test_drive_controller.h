#pragma once
// The test drive of a shop car. While it runs nothing may give progress,
// money or saves; the player's own car state stays as the shop stored it.
#include <optional>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class GameObject;
}

namespace offroad {

class TestDriveController : public eng::Behaviour {
 public:
  static inline eng::Ref<TestDriveController> obj;
  static constexpr float kTankFraction = 0.5f;
  eng::Ref<eng::GameObject> returnToShopButton;
  bool IsActive = false;
  int TestDriveCarId = -1;

  static bool IsTestDriveActive() { return obj && obj->IsActive; }
  // Another state replaced the player's whole (a cloud record won): the
  // snapshot taken at the start is not written back.
  void ForgetSnapshot() { saved_.reset(); }
  void Awake() override;
  void OnDestroy() override;
  void OnApplicationQuit() override;

  bool CanStartTestDrive(int carId) const;
  void RequestStartTestDrive(int carId);
  void StartTestDrive(int carId);
  void EndTestDriveAndReturnToShop();
  void EvacuateActiveTestDriveCar();
  bool HasUnpurchasedCars() const;

  template <class V>
  void Visit(V& v) {
    v.field("returnToShopButton", returnToShopButton);
    v.method("EndTestDriveAndReturnToShop", &TestDriveController::EndTestDriveAndReturnToShop);
    v.method("EvacuateActiveTestDriveCar", &TestDriveController::EvacuateActiveTestDriveCar);
  }

 private:
  // The player's stored car state when the drive began; written back however
  // the drive ends, so a writer that missed the guard cannot leave the test
  // car's pose or fuel as the player's.
  struct SavedCarState {
    float pos[3], rot[3], fuel;
    int inGarage, selectedCar;
  };
  std::optional<SavedCarState> saved_;
  void Snapshot();
  void RestoreSnapshot();
  eng::GameObject* SpawnTestCar();
};

}  // namespace offroad
