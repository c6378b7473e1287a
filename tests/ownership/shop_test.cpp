// The shop's purchase rules, list and first visit on a catalogue built in code.
#include <gtest/gtest.h>

#include "shell/content_manager.h"
#include "platform/core/resources.h"

#include "platform/services/games_service.h"
#include "services/achievements.h"

#include "ownership/ownership_rules.h"
#include "platform/services/analytics.h"
#include "ownership_fixture.h"

namespace offroad {
namespace {

using testing::CarSpec;
using testing::ShopWorld;

// Five cars: 0 free, 1 at 8000 coins, 2 at 40 gems, 3 and 4 priced in coins.
std::vector<CarSpec> Catalogue() {
  return {CarSpec{0, 0, 0}, CarSpec{8000, 0, 1}, CarSpec{0, 40, 4}, CarSpec{15000, 0, 2}, CarSpec{25000, 0, 3}};
}

// A mission on the map that the shop's car could not start: the credit offer's condition.
void NothingToDoButBuy(ShopWorld& w) {
  w.mc->missions.emplace_back();
  w.mc->missions.back().onMap = true;
}

TEST(Shop, PurchaseTable) {
  struct Case {
    const char* name;
    int car, coins, gems;
    bool tutorialPassed, credit;
    bool bought;
    int coinsAfter, gemsAfter;
    int missing;  // shortfall shown with this amount, -1 none
    bool gemIcon;
  };
  const Case cases[] = {
      {"coins enough", 1, 9000, 0, true, false, true, 1000, 0, -1, false},
      {"coins exact", 1, 8000, 0, true, false, true, 0, 0, -1, false},
      {"coins short", 3, 5000, 0, true, false, false, 5000, 0, 10000, false},
      {"gems enough", 2, 0, 45, true, false, true, 0, 5, -1, false},
      {"gems short", 2, 0, 30, true, false, false, 0, 30, 10, true},
      {"credit for car 1", 1, 3000, 0, false, true, true, -5000, 0, -1, false},
      {"no credit for car 3", 3, 3000, 0, false, true, false, 3000, 0, 12000, false},
      // A wallet at the int limit (a cloud record may carry one): the
      // shortfall stops at the limit instead of wrapping.
      {"coins at the lowest int", 3, INT32_MIN, 0, true, false, false, INT32_MIN, 0, INT32_MAX, false},
      {"gems at the lowest int", 2, 0, INT32_MIN, true, false, false, 0, INT32_MIN, INT32_MAX, true},
      {"credit from the lowest int", 1, INT32_MIN, 0, false, true, true, INT32_MIN, 0, -1, false},
  };
  for (const Case& c : cases) {
    ShopWorld w(Catalogue());
    w.Wallet(c.coins, c.gems);
    keys::PurchasedCar.Set(0, 1);
    if (c.tutorialPassed) keys::TutorialPassed.Set();
    if (c.credit) NothingToDoButBuy(w);
    w.panel->selectedCar = c.car;
    w.panel->UpdateCarInfo();
    w.panel->BuyCar();
    EXPECT_EQ(ownership::IsCarOwned(c.car), c.bought) << c.name;
    EXPECT_EQ(keys::PlayerCoinsAmount.Get(), c.coinsAfter) << c.name;
    EXPECT_EQ(keys::PlayerGemsAmount.Get(), c.gemsAfter) << c.name;
    EXPECT_EQ(w.shortfall->gameObject()->activeSelf(), c.missing >= 0) << c.name;
    if (c.missing >= 0) {
      EXPECT_EQ(w.shortfall->currencyText->text, std::to_string(c.missing)) << c.name;
      EXPECT_TRUE(w.shortfall->carTitle->activeSelf()) << c.name;
      EXPECT_FALSE(w.shortfall->additiveTitle->activeSelf()) << c.name;
    }
    if (c.bought) {
      EXPECT_EQ(keys::SelectedCar.Get(), c.car) << c.name;
    }
  }
}

TEST(Shop, CreditIsWorkedOutFromItsRuleNotFromTheLabel) {
  ShopWorld w(Catalogue());
  w.Wallet(3000, 0);
  keys::PurchasedCar.Set(0, 1);
  keys::TutorialPassed.Set();
  w.panel->selectedCar = 1;
  w.panel->UpdateCarInfo();
  ASSERT_FALSE(w.panel->buyInCredit->activeSelf());
  // A label left showing (a scene or an earlier car) gives no credit.
  w.panel->buyInCredit->SetActive(true);
  w.panel->BuyCar();
  EXPECT_FALSE(ownership::IsCarOwned(1));
  EXPECT_EQ(keys::PlayerCoinsAmount.Get(), 3000);
  EXPECT_TRUE(w.shortfall->gameObject()->activeSelf());
}

TEST(Shop, CreditLabelAndButtonFollowTheRule) {
  ShopWorld w(Catalogue());
  w.Wallet(3000, 0);
  keys::PurchasedCar.Set(0, 1);
  NothingToDoButBuy(w);
  w.panel->selectedCar = 1;
  w.panel->UpdateCarInfo();
  EXPECT_TRUE(w.panel->buyInCredit->activeSelf());
  EXPECT_FALSE(w.panel->buyText->activeSelf());
  EXPECT_TRUE(w.panel->buyCarButton->interactable);
  // Owning a bigger car ends the offer; before the tutorial is passed the button is then off.
  keys::PurchasedCar.Set(3, 2);
  w.panel->UpdateCarInfo();
  EXPECT_FALSE(w.panel->buyInCredit->activeSelf());
  EXPECT_FALSE(w.panel->buyCarButton->interactable);
  // A gem car before the tutorial is passed cannot be bought, whatever the gems.
  w.Wallet(0, 500);
  w.panel->selectedCar = 2;
  w.panel->UpdateCarInfo();
  EXPECT_FALSE(w.panel->buyCarButton->interactable);
}

TEST(Shop, OwnershipIsOneRuleForEveryReader) {
  ShopWorld w(Catalogue());
  // A cloud record may carry 2: owned for the count, the list, the credit and the shop alike.
  keys::PurchasedCar.Set(0, 1);
  keys::PurchasedCar.Set(3, 2);
  EXPECT_EQ(ownership::OwnedCarCount(5), 2);
  EXPECT_FALSE(w.panel->IsValidUnpurchasedCar(3));
  EXPECT_FALSE(ownership::CreditRuleApplies(1, 8000, 0, true));
  w.panel->UpdateButtonsData();
  // Menu order 0,1,3,4,2: car 3 (value 2) is skipped, car 1 is the first unowned.
  EXPECT_EQ(w.panel->orderOfButtons, (std::vector<int>{0, 1, 3, 4, 2}));
  EXPECT_EQ(w.panel->selectedCar, 1);
  w.panel->SetPreferredSelectedCar(3);
  w.panel->UpdateButtonsData();
  EXPECT_EQ(w.panel->selectedCar, 1);
  w.panel->SetPreferredSelectedCar(4);
  w.panel->UpdateButtonsData();
  EXPECT_EQ(w.panel->selectedCar, 4);
  EXPECT_EQ(w.panel->preferredSelectedCar, -1);
  // The purchase's "CarsBought" counts the 2 as well, and the purchase is a
  // step of the car-purchase achievement.
  auto analytics = std::make_shared<eng::LocalAnalytics>();
  eng::IAnalytics::Set(analytics);
  eng::LocalGamesService& games = *eng::LocalGamesService::Current();
  games.Authenticate(nullptr);
  w.world.Frames(1);
  w.Wallet(100000, 0);
  w.panel->selectedCar = 1;
  w.panel->BuyCar();
  w.world.Frames(1);
  EXPECT_EQ(games.achievementSteps().at(Achievements::carPurchaseId), 1);
  EXPECT_EQ(analytics->userProperties().at("CarsBought"), "3");
  ASSERT_FALSE(analytics->events().empty());
  EXPECT_EQ(analytics->events().back().name, "CarBuying");
  eng::IAnalytics::Set(nullptr);
}

TEST(Shop, MenuOrderFallsBackToTheCatalogueWhenPositionsRepeat) {
  std::vector<Cars> cars(3);
  cars[0].indexInMenu = 2;
  cars[1].indexInMenu = 0;
  cars[2].indexInMenu = 1;
  EXPECT_EQ(ownership::MenuOrder(cars), (std::vector<int>{1, 2, 0}));
  cars[2].indexInMenu = 0;
  EXPECT_EQ(ownership::MenuOrder(cars), (std::vector<int>{0, 1, 2}));
  cars[2].indexInMenu = 7;
  EXPECT_EQ(ownership::MenuOrder(cars), (std::vector<int>{0, 1, 2}));
}

TEST(Shop, EveryCarOwnedLeavesNothingToBuyOrTestDrive) {
  ShopWorld w(Catalogue());
  w.Add<TestDriveController>("TestDrive");
  AdsManager::testdrive_available = true;
  w.Wallet(100000, 100);
  keys::TutorialPassed.Set();
  for (int id = 0; id < 5; ++id) keys::PurchasedCar.Set(id, 1);
  w.panel->UpdateButtonsData();
  EXPECT_EQ(w.panel->selectedCar, -1);
  EXPECT_TRUE(w.panel->noMoreCarsPanel->activeSelf());
  EXPECT_FALSE(w.panel->testDriveButton->gameObject()->activeSelf());
  w.panel->BuyCar();
  w.panel->StartSelectedCarTestDrive();
  EXPECT_EQ(keys::PlayerCoinsAmount.Get(), 100000);
  EXPECT_EQ(keys::PlayerGemsAmount.Get(), 100);
  EXPECT_FALSE(TestDriveController::IsTestDriveActive());
  EXPECT_FALSE(w.shortfall->gameObject()->activeSelf());
}

TEST(Shop, PurchaseWritesTheCarAndGivesAFullTank) {
  ShopWorld w(Catalogue());
  w.Wallet(9000, 0);
  keys::PurchasedCar.Set(0, 1);
  keys::TutorialPassed.Set();
  // The preview on the stand: a 60-litre car.
  eng::GameObject* preview = eng::GameObject::Create("Preview");
  preview->SetActive(false);
  preview->AddComponent<VehicleController>()->fuel.capacity = 60;
  w.mgr->spawnedCar = preview;
  w.panel->selectedCar = 1;
  w.panel->BuyCar();
  EXPECT_EQ(keys::PurchasedCar.Get(1), 1);
  EXPECT_EQ(keys::SelectedCar.Get(), 1);
  EXPECT_FLOAT_EQ(keys::FuelLevel.Get(), 60);
  EXPECT_EQ(w.mgr->spawnedCar.get(), nullptr);
  // The next unowned car in menu order is selected.
  EXPECT_EQ(w.panel->selectedCar, 3);
}

TEST(Shop, EnteringStoresAFullTankBesideTheShop) {
  ShopWorld w(Catalogue());
  eng::GameObject* anchor = eng::GameObject::Create("NearShop");
  anchor->transform()->SetPosition(eng::Vector3(10, 2, -5));
  w.shop->nearShopCarPosition = anchor->transform();
  keys::PurchasedCar.Set(0, 1);
  w.shop->OpenShop();
  w.world.Frames(1);
  EXPECT_FLOAT_EQ(keys::FuelLevel.Get(), 50);
  EXPECT_FLOAT_EQ(keys::SavedCarPositionX.Get(), 10);
  EXPECT_FLOAT_EQ(keys::SavedCarPositionY.Get(), 2);
  EXPECT_TRUE(w.spawn->inShop);
  EXPECT_EQ(w.spawn->createdCar.get(), nullptr);
  EXPECT_EQ(w.panel->selectedCar, 1);
}

// The first entry of a run, with the shop's panel never shown yet (its
// static unset), still puts the first unowned car on the stand, and buying
// it stores that car's own tank.
TEST(Shop, TheFirstEntryOfARunPutsThePreviewOnTheStand) {
  ShopWorld w(Catalogue());
  eng::Assets::SetRoot(OFFROAD_SOURCE_DIR "/assets");
  ContentManager::obj->cars[1].resourceNameCar = "Cars/FarmPickup";
  keys::PurchasedCar.Set(0, 1);
  w.Wallet(9000, 0);
  w.panel->gameObject()->SetActive(false);
  CarShopPanel::obj = nullptr;
  w.mgr->carShopPanel = w.panel->gameObject();
  w.shop->carSpawnPoint = eng::GameObject::Create("Stand")->transform();
  w.shop->OpenShop();
  ASSERT_TRUE(w.mgr->spawnedCar) << "no preview car";
  EXPECT_EQ(w.panel->selectedCar, 1);
  w.panel->BuyCar();
  EXPECT_FLOAT_EQ(keys::FuelLevel.Get(), 70) << "the pickup's own tank, not the old car's";
}

// The first visit is left by the panel's own button once car 0 is bought;
// the HUD's close button stays hidden throughout and after.
TEST(Shop, TheFirstVisitIsLeftOnceTheCarIsBought) {
  ShopWorld w(Catalogue());
  w.mgr->carShopCloseButton = eng::GameObject::Create("Close");
  w.Wallet(0, 0);
  w.shop->SpawnCarInTutorial();
  w.shop->OpenShopFromTutorial();  // no camera rig: the fly-in ends at once
  EXPECT_FALSE(w.mgr->carShopCloseButton->activeSelf());
  EXPECT_EQ(w.panel->selectedCar, 0);
  w.shop->CloseShop();
  EXPECT_TRUE(w.spawn->inShop) << "no car of one's own to leave in";
  w.panel->BuyCar();
  EXPECT_TRUE(ownership::IsCarOwned(0));
  EXPECT_FALSE(w.mgr->carShopCloseButton->activeSelf());
  w.mgr->carShopCloseButton->SetActive(true);
  w.shop->CloseShop();
  EXPECT_FALSE(w.spawn->inShop);
  EXPECT_FALSE(w.mgr->carShopCloseButton->activeSelf()) << "leaving hides it, or a later tap respawns the car here";
}

}  // namespace
}  // namespace offroad
