/*
 * Builds the shop's tiles from the car catalogue, shows the selected car's details and carries out
 * its purchase. selectedCar links the steps: a preview or a rebuild of the list sets it, and
 * UpdateCarInfo, BuyCar and the test-drive request read it. UpdateButtonsData rebuilds the list on
 * enable and after a purchase, picking a new selection on the way. Coin and gem balances come from
 * the saved keys, while ShopController owns the preview on the stand.
 */
#include "ownership/car_shop_panel.h"

#include "services/achievements.h"

#include <string>

#include "shell/core/saturating.h"
#include "missions/missions_controller.h"
#include "ownership/ownership_rules.h"
#include "ownership/purchase_needed_panel.h"
#include "ownership/shop_controller.h"
#include "ownership/test_drive_controller.h"
#include "ownership/venue_links.h"
#include "player_car/camera_follow_in_shop.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/resources.h"
#include "platform/core/statics.h"
#include "platform/core/world.h"
#include "platform/services/analytics.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "services/ads_manager.h"
#include "shell/coins_controller.h"
#include "shell/content_manager.h"
#include "shell/gems_controller.h"
#include "shell/core/keys.h"
#include "shell/main_game_manager.h"
#include "shell/core/show.h"
#include "platform/anim/animator.h"
#include "vehicle/vehicle_controller.h"
#include "ownership/car_shop_button.h"

namespace offroad {

ENG_REGISTER_COMPONENT(CarShopPanel);
ENG_STATIC_RESET([] {
 CarShopPanel::obj = nullptr; 
});
namespace {

constexpr float kTileWidth = 270;
constexpr float kTileHeight = 300;

int Coins() { return keys::PlayerCoinsAmount.Get(); }
int Gems() { return keys::PlayerGemsAmount.Get(); }

// A level outside 0..2 leaves the marks as they were. Otherwise one mark stays on: level 1 shows
// the middle one and hides the other two.
void ShowAlone(const std::array<eng::Ref<eng::GameObject>, 3>& marks, int level) {
  if (level < 0 || level > 2) return;
  for (int i = 0; i < 3; ++i) Show(marks[i].get(), i == level);
}

// Input to the credit rule. Without a missions controller the answer is false, so missions count
// as available.
bool NoMissionsAvailable() { return MissionsController::obj && MissionsController::obj->NoMissionsAvailableInShop(); }
}  // namespace

void CarShopPanel::Awake() { obj = this; }

void CarShopPanel::OnEnable() { UpdateButtonsData(); }

// Without a ShopController the selection stays unchanged as well. dontPaint is raised before the
// spawn because ChangeWheels and ChangeSteeringWheel test it in Start: with it set they keep their
// own id instead of loading the rims and wheel saved for the player's selected car.
void CarShopPanel::PreviewCar(int id) {
  if (!ShopController::obj) return;
  ShopController::obj->DestroyPreview();
  if (MainGameManager::obj) MainGameManager::obj->dontPaint = true;
  selectedCar = id;
  ShopController::obj->SpawnPreview(id);
}

// The range test comes before the ownership lookup, so -1 or an id past the catalogue's end gives
// false without being looked up.
bool CarShopPanel::IsValidUnpurchasedCar(int id) const {
  const auto* cars = ownership::Catalogue();
  return cars && id >= 0 && id < int(cars->size()) && !ownership::IsCarOwned(id);
}

// A preferred car wins only while it is still for sale; otherwise the first unowned car in menu
// order is taken. orderOfButtons must already be filled.
int CarShopPanel::GetInitialSelectedCar() const {
  if (IsValidUnpurchasedCar(preferredSelectedCar)) return preferredSelectedCar;
  return ownership::FirstUnownedCar(orderOfButtons);
}

void CarShopPanel::UpdateButtonsData() {
  for (auto& b : carShopButtons)
    if (b) eng::Destroy(b->gameObject());
  carShopButtons.clear();
  const auto* cars = ownership::Catalogue();
  const int count = cars ? int(cars->size()) : 0;
  const int owned = ownership::OwnedCarCount(count);
  // Slots follow menu position, not car id. Those of owned cars stay null, so readers must check
  // each one.
  carShopButtons.assign(count, nullptr);
  orderOfButtons = cars ? ownership::MenuOrder(*cars) : std::vector<int>{};
  // Owned cars get no tile and so no width: 10 cars with 4 owned make the content 6 * 270 = 1620
  // wide.
  if (scrollViewContent) scrollViewContent->sizeDelta = eng::Vector2(float(count - owned) * kTileWidth, kTileHeight);
  // A missing catalogue gives a count of 0 and also ends up here, so the early return keeps
  // InstantiateButtons from dereferencing a null catalogue.
  const bool allBought = owned >= count;
  for (auto& o : objectsToDisableWhenAllBought) Show(o.get(), !allBought);
  Show(noMoreCarsPanel.get(), allBought);
  if (allBought) {
    selectedCar = -1;
    RefreshTestDriveButton();
    return;
  }
  InstantiateButtons();
}

void CarShopPanel::InstantiateButtons() {
  selectedCar = GetInitialSelectedCar();
  const auto& cars = *ownership::Catalogue();
  int shown = 0;
  for (size_t p = 0; p < orderOfButtons.size(); ++p) {
    const int id = orderOfButtons[p];
    if (ownership::IsCarOwned(id) || !carShopButtonTemplate) continue;
    eng::GameObject* tile = eng::Instantiate(carShopButtonTemplate, scrollViewContent ? scrollViewContent->transform() : nullptr);
    CarShopButton* b = tile ? tile->GetComponent<CarShopButton>() : nullptr;
    if (!b) continue;
    const Cars& c = cars[id];
    tile->name = "Car" + std::to_string(id);
    if (b->carImage) b->carImage->sprite = c.carSprite;
    if (b->carPriceText) b->carPriceText->text = std::to_string(c.gemsCar ? c.needGemsForCar : c.needPointsForCar);
    if (b->carCurrency) b->carCurrency->sprite = c.gemsCar ? gemsCurrencySprite : coinsCurrencySprite;
    b->id = id;
    // shown counts placed tiles rather than menu positions, so owned cars leave no gaps: the third
    // tile sits at 2 * 270 = 540.
    if (auto* r = tile->GetComponent<eng::RectTransform>()) r->anchoredPosition.x = float(shown++) * kTileWidth;
    carShopButtons[p] = b;
  }
  MainGameManager* m = MainGameManager::obj.get();
  // Spawns only onto an empty stand, so a rebuild while a car stands there does not add a second
  // one.
  if (m && !m->spawnedCar && selectedCar >= 0 && ShopController::obj) ShopController::obj->SpawnPreview(selectedCar);
  // The preference serves one rebuild; the next falls back to menu order unless it is set again.
  preferredSelectedCar = -1;
  UpdateCarInfo();
}

// Without a selected car only the credit offer and the test-drive button are updated; the price
// and marks keep their last content.
void CarShopPanel::UpdateCarInfo() {
  const Cars* c = ownership::CarAt(selectedCar);
  creditOffered = false;
  if (!c) {
    RefreshTestDriveButton();
    return;
  }
  const bool tutorialPassed = keys::TutorialPassed.IsSet();
  // Gem cars stay locked until the tutorial is passed, whatever the gem balance. A coin car within
  // the balance can be bought at once. One priced 5000 with 3000 coins held needs either the
  // credit offer or a passed tutorial; in the latter case the button stays live so that BuyCar can
  // show the shortfall of 2000.
  bool interactable = true;
  if (c->gemsCar) {
    interactable = tutorialPassed;
  } else if (c->needPointsForCar > Coins()) {
    creditOffered = ownership::CreditRuleApplies(selectedCar, c->needPointsForCar, Coins(), NoMissionsAvailable());
    interactable = creditOffered || tutorialPassed;
  }
  if (buyCarButton) buyCarButton->interactable = interactable;
  Show(buyText.get(), !creditOffered);
  Show(buyInCredit.get(), creditOffered);
  if (carCurrency) carCurrency->sprite = c->gemsCar ? gemsCurrencySprite : coinsCurrencySprite;
  ShowAlone(ratingMarks[0], int(c->offroadLevel));
  ShowAlone(ratingMarks[1], int(c->enginePower));
  ShowAlone(ratingMarks[2], int(c->fuelConsumption));
  ShowAlone(ratingMarks[3], int(c->fuelTank));
  // Box count 3 shows the mark at index 2. A count outside 1..4 leaves the marks untouched.
  if (c->numberOfBoxes >= 1 && c->numberOfBoxes <= 4)
    for (int i = 0; i < 4; ++i) Show(numberOfBoxesMarks[i].get(), i == c->numberOfBoxes - 1);
  if (carPrice) carPrice->text = std::to_string(c->gemsCar ? c->needGemsForCar : c->needPointsForCar);
  RefreshTestDriveButton();
}

void CarShopPanel::RefreshTestDriveButton() {
  if (!testDriveButton) return;
  const bool shown = AdsManager::testdrive_available && IsValidUnpurchasedCar(selectedCar) &&
                     !TestDriveController::IsTestDriveActive();
  testDriveButton->gameObject()->SetActive(shown);
  if (shown) testDriveButton->interactable = true;
}

// Hands the camera from the shop animator to the follow script by enabling one and disabling the
// other. ClosePreview reverses each step.
void CarShopPanel::OpenPreview() {
  Show(objectToDisableInPreview.get(), false);
  Show(objectToEnableInPreview.get(), true);
  if (ShopController* s = ShopController::obj.get()) {
    if (s->cameraFollowInShop) s->cameraFollowInShop->SetEnabled(true);
    if (s->shopAnimator) s->shopAnimator->SetEnabled(false);
  }
}

void CarShopPanel::ClosePreview() {
  Show(objectToDisableInPreview.get(), true);
  Show(objectToEnableInPreview.get(), false);
  if (ShopController* s = ShopController::obj.get()) {
    if (s->cameraFollowInShop) s->cameraFollowInShop->SetEnabled(false);
    if (s->shopAnimator) s->shopAnimator->SetEnabled(true);
  }
}

void CarShopPanel::BuyCar() {
  // With every car owned there is nothing selected to buy.
  const Cars* c = ownership::CarAt(selectedCar);
  if (!c || !IsValidUnpurchasedCar(selectedCar)) return;
  if (c->gemsCar) {
    // The price is taken through the controller when there is one, else straight from the saved
    // balance. With 30 gems against a price of 50 nothing is taken and the panel asks for 20.
    if (Gems() >= c->needGemsForCar) {
      if (GemsController::obj)
        GemsController::obj->SubtractGems(c->needGemsForCar);
      else
        keys::PlayerGemsAmount.Set(SaturatingSub(Gems(), c->needGemsForCar));
      ProcessCarPurchase();
    } else {
      ShowCurrencyShortfall(purchaseNeededCurrencyPanel.get(), ShortfallTitle::Car, SaturatingSub(c->needGemsForCar, Gems()), true);
    }
    return;
  }
  // Worked out from the balance before anything is subtracted; credit lets the purchase through
  // although the coins fall short.
  const bool credit = ownership::CreditRuleApplies(selectedCar, c->needPointsForCar, Coins(), NoMissionsAvailable());
  if (Coins() >= c->needPointsForCar || credit) {
    if (CoinsController::obj)
      CoinsController::obj->SubtractCoins(c->needPointsForCar);
    else
      keys::PlayerCoinsAmount.Set(SaturatingSub(Coins(), c->needPointsForCar));
    ProcessCarPurchase();
  } else {
    ShowCurrencyShortfall(purchaseNeededCurrencyPanel.get(), ShortfallTitle::Car, SaturatingSub(c->needPointsForCar, Coins()), false);
  }
}

// Takes no payment itself, so BuyCar charges first. The car is marked as purchased before the
// owned cars are counted, which makes the reported number include it.
void CarShopPanel::ProcessCarPurchase() {
  Achievements::CarPurchased();
  keys::PurchasedCar.Set(selectedCar, 1);
  const auto* cars = ownership::Catalogue();
  const int count = cars ? int(cars->size()) : 0;
  eng::IAnalytics::Get().SetUserProperty("CarsBought", std::to_string(ownership::OwnedCarCount(count)));
  keys::SelectedCar.Set(selectedCar);
  eng::IAnalytics::Get().SetUserProperty("SelectedCarID", std::to_string(selectedCar));
  if (selectedCar != 0) eng::IAnalytics::Get().LogEvent("CarBuying", "carid", selectedCar);
  MainGameManager* m = MainGameManager::obj.get();
  if (m) m->BuyCar();
  // The new car starts with its own tank full: the previewed car's, put on
  // the stand for the reading if none stands there.
  if (m && !m->spawnedCar && ShopController::obj) ShopController::obj->SpawnPreview(selectedCar);
  if (const VehicleController* vc = m && m->spawnedCar ? m->spawnedCar->GetComponent<VehicleController>() : nullptr)
    keys::FuelLevel.Set(vc->fuel.capacity);
  // The stand is cleared before the list is rebuilt, since InstantiateButtons previews the next
  // car only when no car is spawned. The rebuild also changes selectedCar, so all steps that mean
  // the bought car come before it.
  if (ShopController::obj) ShopController::obj->DestroyPreview();
  UpdateButtonsData();
  UpdateCarInfo();
  venue::MarkNeedSync();
  eng::Resources::UnloadUnusedAssets();
}

void CarShopPanel::StartSelectedCarTestDrive() {
  if (TestDriveController::obj) TestDriveController::obj->RequestStartTestDrive(selectedCar);
}

}  // namespace offroad
