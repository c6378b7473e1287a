#pragma once
// The toy shop of a gas station: the station's three toys for gems, each
// with a 3D preview. A toy once bought is the player's for good.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Button;
class Camera;
class GameObject;
class Image;
class Text;
class Transform;
}  // namespace eng

namespace offroad {

class PurchaseNeededPanel;

class ToysPanel : public eng::Behaviour {
 public:
  eng::Ref<eng::Image> toy1, toy2, toy3;
  eng::Ref<eng::Button> toy1BuyButton;
  eng::Ref<eng::GameObject> toy1Purchased;
  eng::Ref<eng::Button> toy2BuyButton;
  eng::Ref<eng::GameObject> toy2Purchased;
  eng::Ref<eng::Button> toy3BuyButton;
  eng::Ref<eng::GameObject> toy3Purchased;
  eng::Ref<eng::Text> toy1Price, toy2Price, toy3Price;
  eng::Ref<eng::GameObject> previewPanel;
  eng::Ref<eng::Transform> toyParent;
  eng::Ref<eng::GameObject> previewToyObject;
  eng::Ref<eng::GameObject> previewCamera;
  eng::Ref<eng::GameObject> gasStationShop;
  eng::Ref<PurchaseNeededPanel> purchaseNeededCurrencyPanel;

  void OnEnable() override;
  void UpdateToys();
  void BuyToy(int offer);
  void PreviewToy(int offer);
  void DestroyPreview();
  void CloseGasStationShop();
  // The catalogue id of offer 0..2 at the station the car stands at; -1
  // when the station offers none or one the catalogue does not have.
  static int OfferedToy(int offer);

  template <class V>
  void Visit(V& v) {
    v.field("toy1", toy1);
    v.field("toy2", toy2);
    v.field("toy3", toy3);
    v.field("toy1BuyButton", toy1BuyButton);
    v.field("toy1Purchased", toy1Purchased);
    v.field("toy2BuyButton", toy2BuyButton);
    v.field("toy2Purchased", toy2Purchased);
    v.field("toy3BuyButton", toy3BuyButton);
    v.field("toy3Purchased", toy3Purchased);
    v.field("toy1Price", toy1Price);
    v.field("toy2Price", toy2Price);
    v.field("toy3Price", toy3Price);
    v.field("previewPanel", previewPanel);
    v.field("toyParent", toyParent);
    v.field("previewCamera", previewCamera);
    v.field("gasStationShop", gasStationShop);
    v.field("purchaseNeededCurrencyPanel", purchaseNeededCurrencyPanel);
    v.method("UpdateToys", &ToysPanel::UpdateToys);
    v.method("BuyToy", &ToysPanel::BuyToy);
    v.method("PreviewToy", &ToysPanel::PreviewToy);
    v.method("DestroyPreview", &ToysPanel::DestroyPreview);
    v.method("CloseGasStationShop", &ToysPanel::CloseGasStationShop);
  }
};

}  // namespace offroad
