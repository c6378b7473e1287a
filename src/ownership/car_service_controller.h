#pragma once
// The car service: its door, and the wheel-size and engine upgrades bought
// for the selected car in three levels each.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Animator;
class GameObject;
}  // namespace eng

namespace offroad {

enum class UpgradeKind { Wheels, Engine };

class CarServiceController : public eng::Behaviour {
 public:
  static inline eng::Ref<CarServiceController> obj;
  eng::Ref<eng::Animator> doorAnimator;  // triggers "OpenDoor", "CloseDoor"
  // The building: its renderers cast no shadow while the menu is open, so the
  // sun lights the car on the lift.
  eng::Ref<eng::GameObject> carService;
  static constexpr float kPowerBarSeconds = 1;

  void Awake() override;

  // Levels 1..3, each after the one before; another level buys nothing.
  void ChangeCarWheelSize(int level) { BuyUpgrade(UpgradeKind::Wheels, level); }
  void ApplyEngineUpgrade(int level) { BuyUpgrade(UpgradeKind::Engine, level); }
  void UpdateButtonsWheelUpgrade() { UpdateButtons(UpgradeKind::Wheels); }
  void UpdateButtonsEngineUpgrade() { UpdateButtons(UpgradeKind::Engine); }

  void BuyUpgrade(UpgradeKind kind, int level);
  void UpdateButtons(UpgradeKind kind);
  // The selected car's catalogue price of a level, 0 outside 1..3.
  static int UpgradeCost(UpgradeKind kind, int level);
  static bool LevelBought(UpgradeKind kind, int level);
  void SetBuildingShadows(bool on);

  template <class V>
  void Visit(V& v) {
    v.field("doorAnimator", doorAnimator);
    v.field("carService", carService);
    v.method("ChangeCarWheelSize", &CarServiceController::ChangeCarWheelSize);
    v.method("ApplyEngineUpgrade", &CarServiceController::ApplyEngineUpgrade);
    v.method("UpdateButtonsWheelUpgrade", &CarServiceController::UpdateButtonsWheelUpgrade);
    v.method("UpdateButtonsEngineUpgrade", &CarServiceController::UpdateButtonsEngineUpgrade);
  }

 private:
  // Eases the power bar to the car's new power, then lets the buttons set it again.
  void TweenPowerBar();
};

}  // namespace offroad
