// Upgrade prices, their order, and what they do to the car.
#include <gtest/gtest.h>

#include "platform/services/games_service.h"
#include "services/achievements.h"

#include "ownership/car_service_controller.h"
#include "ownership_fixture.h"
#include "player_car/vehicle_upgrade_and_setup.h"

namespace offroad {
namespace {

using testing::CarSpec;
using testing::ShopWorld;

struct ServiceWorld : ShopWorld {
  CarServiceController* service = nullptr;
  VehicleUpgradeAndSetup* upgrades = nullptr;

  // Car 1 is owned and selected, and only it gets upgrade prices, so the amounts in the tests all
  // come from 1500, 3000 and 6000. The tutorial is marked as passed because that decides whether
  // an unaffordable button can be pressed.
  ServiceWorld() : ShopWorld({CarSpec{}, CarSpec{8000, 0, 1}}) {
    ContentManager::obj->cars[1].engineUpgrade1Cost = 1500;
    ContentManager::obj->cars[1].engineUpgrade2Cost = 3000;
    ContentManager::obj->cars[1].engineUpgrade3Cost = 6000;
    keys::PurchasedCar.Set(1, 1);
    keys::SelectedCar.Set(1);
    keys::TutorialPassed.Set();
    service = Add<CarServiceController>("CarService");
    vc->engine.maxPower = 100;
    upgrades = car->AddComponent<VehicleUpgradeAndSetup>();
    upgrades->vc = vc;
    // The base that the level factors apply to. With 100, a factor of 1.1 reads directly as 110.
    upgrades->initMaxPower = 100;
    mgr->purchaseNeededCurrencyPanel = shortfall->gameObject();
    // One button and one price text per level, so level n sits at index n - 1.
    for (int i = 0; i < 3; ++i) {
      mgr->engineUpgradesButtons.push_back(Child(mgr->gameObject(), "EngineButton")->AddComponent<eng::Button>());
      mgr->engineUpgradesPrices.push_back(Child(mgr->gameObject(), "EnginePrice")->AddComponent<eng::Text>());
    }
  }
};

TEST(CarService, EngineLevelsAreBoughtInOrderAndEachReplacesTheFactor) {
  ServiceWorld w;
  eng::LocalGamesService& games = *eng::LocalGamesService::Current();
  // Signed in before anything is bought, because the achievement steps are read back from this
  // service at the end.
  games.Authenticate(nullptr);
  w.world.Frames(1);
  w.Wallet(20000, 0);
  w.service->UpdateButtonsEngineUpgrade();
  EXPECT_EQ(w.mgr->engineUpgradesPrices[1]->text, "3000");
  EXPECT_TRUE(w.mgr->engineUpgradesButtons[0]->interactable);
  // 20000 coins would cover the 3000, so it is the missing level 1 that keeps this button off.
  EXPECT_FALSE(w.mgr->engineUpgradesButtons[1]->interactable);
  // Level 2 before level 1, or a level past 3, buys nothing.
  w.service->ApplyEngineUpgrade(2);
  w.service->ApplyEngineUpgrade(4);
  w.service->ApplyEngineUpgrade(0);
  EXPECT_EQ(keys::PlayerCoinsAmount.Get(), 20000);
  EXPECT_FLOAT_EQ(w.vc->engine.maxPower, 100);
  struct Step {
    int level, coins;
    float power;
  };
  // The coins run 20000 - 1500 = 18500, - 3000 = 15500, - 6000 = 9500. Level 2 gives 100 * 1.2 =
  // 120, where multiplying onto level 1 would give 110 * 1.2 = 132.
  for (Step s : {Step{1, 18500, 110}, Step{2, 15500, 120}, Step{3, 9500, 130}}) {
    w.service->ApplyEngineUpgrade(s.level);
    EXPECT_EQ(keys::PlayerCoinsAmount.Get(), s.coins) << s.level;
    EXPECT_NEAR(w.vc->engine.maxPower, s.power, 1e-3) << s.level;
    EXPECT_NEAR(keys::CarEngineMaxPowerModificator.Get(1), s.power / 100, 1e-5) << "the level's factor, not a product";
  }
  // Bought once: a second press pays nothing.
  w.service->ApplyEngineUpgrade(3);
  EXPECT_EQ(keys::PlayerCoinsAmount.Get(), 9500);
  EXPECT_FALSE(w.mgr->engineUpgradesButtons[2]->interactable);
  // Each of the three purchases, and nothing refused, is a step of the upgrade achievement.
  w.world.Frames(1);
  EXPECT_EQ(games.achievementSteps().at(Achievements::upgradeId), 3);
}

TEST(CarService, ShortOfCoinsShowsTheMissingAmount) {
  ServiceWorld w;
  w.Wallet(500, 0);
  w.service->UpdateButtonsEngineUpgrade();
  EXPECT_TRUE(w.mgr->engineUpgradesButtons[0]->interactable) << "after the tutorial it opens the shortfall";
  w.service->ApplyEngineUpgrade(1);
  EXPECT_EQ(keys::EngineUpgrade1.Get(1), 0);
  EXPECT_TRUE(w.shortfall->gameObject()->activeSelf());
  EXPECT_TRUE(w.shortfall->tuningTitle->activeSelf());
  // The price of 1500 less the 500 held.
  EXPECT_EQ(w.shortfall->currencyText->text, "1000");
}

}  // namespace
}  // namespace offroad
