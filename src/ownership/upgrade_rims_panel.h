#pragma once
// The rim shop: 112 rim sets (0 the car's own), each bought once for 1000
// coins and then free on every car. Picking a rim shows it on the car; only
// an owned one becomes the car's choice, and closing the tab puts that back.
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Button;
class GameObject;
class Prefab;
class Transform;
}  // namespace eng

namespace offroad {

class PurchaseNeededPanel;
class RimButton;

class UpgradeRimsPanel : public eng::Behaviour {
 public:
  static constexpr int kRims = 112;

  std::shared_ptr<eng::Prefab> buttonTemplate;  // a template holding a RimButton
  eng::Ref<eng::Transform> buttonsParent;
  int selectedRims = 0;
  eng::Ref<eng::GameObject> changeRimsColorPanel;
  eng::Ref<eng::GameObject> changeRimsColorButton;
  eng::Ref<eng::Button> buyButton;
  std::vector<eng::Ref<RimButton>> instantiatedButtons = std::vector<eng::Ref<RimButton>>(kRims);
  eng::Ref<PurchaseNeededPanel> purchaseNeededCurrencyPanel;

  void OnEnable() override;
  // However the tab is left, the car shows its own choice again.
  void OnDisable() override;

  void Select(int id);
  void UpdateButtons();
  void BuyRims();
  void RestoreRims();
  void DestoyButtons();
  void OpenChangeRimsColor();
  void CloseChangeRimsColor();

  template <class V>
  void Visit(V& v) {
    v.field("buttonTemplate", buttonTemplate);
    v.field("buttonsParent", buttonsParent);
    v.field("changeRimsColorPanel", changeRimsColorPanel);
    v.field("changeRimsColorButton", changeRimsColorButton);
    v.field("buyButton", buyButton);
    v.field("purchaseNeededCurrencyPanel", purchaseNeededCurrencyPanel);
    v.method("BuyRims", &UpgradeRimsPanel::BuyRims);
    v.method("RestoreRims", &UpgradeRimsPanel::RestoreRims);
    v.method("DestoyButtons", &UpgradeRimsPanel::DestoyButtons);
    v.method("OpenChangeRimsColor", &UpgradeRimsPanel::OpenChangeRimsColor);
    v.method("CloseChangeRimsColor", &UpgradeRimsPanel::CloseChangeRimsColor);
  }
};

}  // namespace offroad
