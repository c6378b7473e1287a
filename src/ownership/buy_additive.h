/*
 * Declares a shop offer whose flags say which additive it sells and whose scene references are
 * listed in Visit together with the methods that can be called by name.
 */
#pragma once
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Button;
class GameObject;
}  // namespace eng

namespace offroad {

class PurchaseNeededPanel;

// One additive offer in the station shop: 20 gems for 900 played seconds.
class BuyAdditive : public eng::Behaviour {
 public:
  static constexpr int kPriceGems = 20;
  static constexpr int kDurationSeconds = 900;
  // The two flags are tested separately, so an offer with both set starts both additives for a
  // single price.
  bool engine = false;
  bool fuel = false;
  eng::Ref<eng::Button> buyButton;
  // Takes the button's place while the additive is active.
  eng::Ref<eng::GameObject> purchasedText;
  eng::Ref<eng::GameObject> gasStationShop;
  // Used when the player's gems fall short of the price.
  eng::Ref<PurchaseNeededPanel> purchaseNeededCurrencyPanel;

  void OnEnable() override;
  void UpdateAdditives();
  void BuyAdditiveNow();
  void CloseGasStationShop();

  template <class V>
  void Visit(V& v) {
    v.field("engine", engine);
    v.field("fuel", fuel);
    v.field("buyButton", buyButton);
    v.field("purchasedText", purchasedText);
    v.field("gasStationShop", gasStationShop);
    v.field("purchaseNeededCurrencyPanel", purchaseNeededCurrencyPanel);
    v.method("UpdateAdditives", &BuyAdditive::UpdateAdditives);
    v.method("BuyAdditiveNow", &BuyAdditive::BuyAdditiveNow);
    v.method("CloseGasStationShop", &BuyAdditive::CloseGasStationShop);
  }
};

}  // namespace offroad
