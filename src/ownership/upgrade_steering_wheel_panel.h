#pragma once
// The steering-wheel shop: 7 wheels (0 the car's own) sold and fitted as the
// rims are, without a colour of their own.
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Button;
class Prefab;
class Transform;
}  // namespace eng

namespace offroad {

class PurchaseNeededPanel;
class SteeringWheelButton;

class UpgradeSteeringWheelPanel : public eng::Behaviour {
 public:
  static constexpr int kWheels = 7;

  std::shared_ptr<eng::Prefab> buttonTemplate;  // a template holding a SteeringWheelButton
  eng::Ref<eng::Transform> buttonsParent;
  int selectedSteeringWheel = 0;
  eng::Ref<eng::Button> buyButton;
  std::vector<eng::Ref<SteeringWheelButton>> instantiatedButtons = std::vector<eng::Ref<SteeringWheelButton>>(kWheels);
  eng::Ref<PurchaseNeededPanel> purchaseNeededCurrencyPanel;

  void OnEnable() override;
  // However the tab is left, the car shows its own choice again.
  void OnDisable() override;

  void Select(int id);
  void UpdateButtons();
  void BuySteeringWheel();
  void RestoreSteeringWheel();
  void DestoyButtons();

  template <class V>
  void Visit(V& v) {
    v.field("buttonTemplate", buttonTemplate);
    v.field("buttonsParent", buttonsParent);
    v.field("buyButton", buyButton);
    v.field("purchaseNeededCurrencyPanel", purchaseNeededCurrencyPanel);
    v.method("BuySteeringWheel", &UpgradeSteeringWheelPanel::BuySteeringWheel);
    v.method("RestoreSteeringWheel", &UpgradeSteeringWheelPanel::RestoreSteeringWheel);
    v.method("DestoyButtons", &UpgradeSteeringWheelPanel::DestoyButtons);
  }
};

}  // namespace offroad
