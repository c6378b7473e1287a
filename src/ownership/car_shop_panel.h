/*
 * Holds the shop panel's scene references next to the state it works out while running. Visit
 * binds the references by name; orderOfButtons, carShopButtons, selectedCar and creditOffered are
 * left out of it because the panel's own methods fill them. Other classes reach the panel through
 * the static obj, as CarShopButton does to preview its car.
 */
#pragma once
// The shop's panel: the tile list of unowned cars in menu order, the selected
// car's ratings and price, and the buy and test-drive buttons.
#include <array>
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Button;
class GameObject;
class Image;
class Prefab;
class RectTransform;
class Sprite;
class Text;
}  // namespace eng

namespace offroad {

class CarShopButton;

class PurchaseNeededPanel;

class CarShopPanel : public eng::Behaviour {
 public:
  // Set in Awake, so it is null before a panel has woken and callers have to test it.
  static inline eng::Ref<CarShopPanel> obj;

  std::vector<eng::Ref<eng::GameObject>> objectsToDisableWhenAllBought;
  eng::Ref<eng::GameObject> noMoreCarsPanel;
  eng::Ref<eng::RectTransform> scrollViewContent;
  std::shared_ptr<eng::Prefab> carShopButtonTemplate;  // a template holding a CarShopButton
  // Catalogue ids in menu order, owned cars included. Position p here matches position p in
  // carShopButtons.
  std::vector<int> orderOfButtons;
  // Rebuilt by UpdateButtonsData, which destroys the old tiles first; an entry is null where the
  // car is owned or its tile could not be made.
  std::vector<eng::Ref<CarShopButton>> carShopButtons;
  eng::Ref<eng::Button> buyCarButton;
  eng::Ref<eng::Button> testDriveButton;
  eng::Ref<eng::GameObject> buyText;
  eng::Ref<eng::GameObject> buyInCredit;
  eng::Ref<PurchaseNeededPanel> purchaseNeededCurrencyPanel;
  // A catalogue id, not a position in the list; -1 when no car is left to buy.
  int selectedCar = -1;
  // Rating marks: [rating][level]; ratings are off-road, engine, consumption, tank.
  std::array<std::array<eng::Ref<eng::GameObject>, 3>, 4> ratingMarks;
  // Index n stands for n + 1 boxes.
  std::array<eng::Ref<eng::GameObject>, 4> numberOfBoxesMarks;
  eng::Ref<eng::Text> carPrice;
  eng::Ref<eng::Image> carCurrency;
  std::shared_ptr<eng::Sprite> coinsCurrencySprite;
  std::shared_ptr<eng::Sprite> gemsCurrencySprite;
  eng::Ref<eng::GameObject> objectToDisableInPreview;
  eng::Ref<eng::GameObject> objectToEnableInPreview;
  // The car to select at the next rebuild of the list, -1 for none. It is ignored if owned or out
  // of range, and cleared once tiles have been built.
  int preferredSelectedCar = -1;

  // Set by UpdateCarInfo from the credit rule; BuyCar works the rule out again.
  bool creditOffered = false;

  void Awake() override;
  void OnEnable() override;

  void UpdateButtonsData();
  void UpdateCarInfo();
  void RefreshTestDriveButton();
  bool IsValidUnpurchasedCar(int id) const;
  int GetInitialSelectedCar() const;
  // Does not touch the current selection; the id is read when UpdateButtonsData next runs.
  void SetPreferredSelectedCar(int id) { preferredSelectedCar = id; }
  void OpenPreview();
  void ClosePreview();
  void BuyCar();
  // Records selectedCar as owned and makes it the player's current car without checking or
  // charging the price, which BuyCar does beforehand.
  void ProcessCarPurchase();
  void StartSelectedCarTestDrive();
  // Replaces the preview car with the given catalogue car.
  void PreviewCar(int id);

  // The strings are the names the fields are bound under, so changing one breaks its binding.
  // Levels count from 1 in the names and from 0 in the array: offroadLevel3 is ratingMarks[0][2].
  template <class V>
  void Visit(V& v) {
    v.field("objectsToDisableWhenAllBought", objectsToDisableWhenAllBought);
    v.field("noMoreCarsPanel", noMoreCarsPanel);
    v.field("scrollViewContent", scrollViewContent);
    v.field("carShopButtonTemplate", carShopButtonTemplate);
    v.field("buyCarButton", buyCarButton);
    v.field("testDriveButton", testDriveButton);
    v.field("buyText", buyText);
    v.field("buyInCredit", buyInCredit);
    v.field("purchaseNeededCurrencyPanel", purchaseNeededCurrencyPanel);
    v.field("offroadLevel1", ratingMarks[0][0]);
    v.field("offroadLevel2", ratingMarks[0][1]);
    v.field("offroadLevel3", ratingMarks[0][2]);
    v.field("enginePower1", ratingMarks[1][0]);
    v.field("enginePower2", ratingMarks[1][1]);
    v.field("enginePower3", ratingMarks[1][2]);
    v.field("fuelConsumption1", ratingMarks[2][0]);
    v.field("fuelConsumption2", ratingMarks[2][1]);
    v.field("fuelConsumption3", ratingMarks[2][2]);
    v.field("fuelTank1", ratingMarks[3][0]);
    v.field("fuelTank2", ratingMarks[3][1]);
    v.field("fuelTank3", ratingMarks[3][2]);
    v.field("numberOfBoxes1", numberOfBoxesMarks[0]);
    v.field("numberOfBoxes2", numberOfBoxesMarks[1]);
    v.field("numberOfBoxes3", numberOfBoxesMarks[2]);
    v.field("numberOfBoxes4", numberOfBoxesMarks[3]);
    v.field("carPrice", carPrice);
    v.field("carCurrency", carCurrency);
    v.field("coinsCurrencySprite", coinsCurrencySprite);
    v.field("gemsCurrencySprite", gemsCurrencySprite);
    v.field("objectToDisableInPreview", objectToDisableInPreview);
    v.field("objectToEnableInPreview", objectToEnableInPreview);
    v.field("preferredSelectedCar", preferredSelectedCar);
    v.method("UpdateButtonsData", &CarShopPanel::UpdateButtonsData);
    v.method("OpenPreview", &CarShopPanel::OpenPreview);
    v.method("ClosePreview", &CarShopPanel::ClosePreview);
    v.method("BuyCar", &CarShopPanel::BuyCar);
    v.method("StartSelectedCarTestDrive", &CarShopPanel::StartSelectedCarTestDrive);
  }

 private:
  // Dereferences the catalogue unchecked, so it may run only after UpdateButtonsData has found a
  // car still unowned.
  void InstantiateButtons();
};

}  // namespace offroad
