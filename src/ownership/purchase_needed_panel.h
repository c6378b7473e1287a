#pragma once
// The shortfall panel every buy handler opens when the player cannot pay.
#include <memory>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class GameObject;
class Image;
class Sprite;
class Text;
}  // namespace eng

namespace offroad {

enum class ShortfallTitle { Car, Toy, Additive, Tuning };

class PurchaseNeededPanel : public eng::Behaviour {
 public:
  eng::Ref<eng::Text> currencyText;
  eng::Ref<eng::Image> currencyIcon;
  std::shared_ptr<eng::Sprite> coinsCurrencySprite;
  std::shared_ptr<eng::Sprite> gemsCurrencySprite;
  eng::Ref<eng::GameObject> carTitle;
  eng::Ref<eng::GameObject> toyTitle;
  eng::Ref<eng::GameObject> additiveTitle;
  eng::Ref<eng::GameObject> tuningTitle;

  void Close();

  template <class V>
  void Visit(V& v) {
    v.field("currencyText", currencyText);
    v.field("currencyIcon", currencyIcon);
    v.field("coinsCurrencySprite", coinsCurrencySprite);
    v.field("gemsCurrencySprite", gemsCurrencySprite);
    v.field("carTitle", carTitle);
    v.field("toyTitle", toyTitle);
    v.field("additiveTitle", additiveTitle);
    v.field("tuningTitle", tuningTitle);
    v.method("Close", &PurchaseNeededPanel::Close);
  }
};

// Shows the panel with one title and the missing amount; buys nothing.
void ShowCurrencyShortfall(PurchaseNeededPanel* panel, ShortfallTitle title, int missing, bool gems);

}  // namespace offroad
