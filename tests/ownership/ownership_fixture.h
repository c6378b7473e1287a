/*
 * Builds the scene that the ownership tests run in: each component is made in code and its links
 * are set by hand instead of being loaded from a scene. A test passes a list of car specs to the
 * constructor, which turns them into the catalogue and wires the panels, shop and car together.
 * The test then sets the wallet and ownership keys, calls the panel or shop through the public
 * pointers, and reads the result back from the keys. Those keys are global state, so the fixture
 * has to exist before a test sets them.
 */
#pragma once
// A small shop built in code: a catalogue, a wallet, the shop panel with its
// buttons and marks, the shortfall panel and a player car whose tank tests set.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "missions/missions_controller.h"
#include "ownership/car_shop_panel.h"
#include "ownership/fuel_controller.h"
#include "ownership/purchase_needed_panel.h"
#include "ownership/shop_controller.h"
#include "ownership/test_drive_controller.h"
#include "platform/core/gameobject.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/store/player_prefs.h"
#include "platform/testing/make_component.h"
#include "platform/testing/scoped_world.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "player_car/spawn_car.h"
#include "services/ads_manager.h"
#include "shell/coins_controller.h"
#include "shell/content_manager.h"
#include "shell/gems_controller.h"
#include "shell/core/keys.h"
#include "shell/main_game_manager.h"
#include "shell/player_level_controller.h"
#include "vehicle/vehicle_controller.h"
#include "platform/physics/install.h"

namespace offroad::testing {

// A car's id is its position in the list given to ShopWorld, not a field here.
struct CarSpec {
  int coins = 0;
  int gems = 0;  // a gem car when above 0
  // Position in the shop's list, separate from the id: ids 0 to 4 with positions 0, 1, 4, 2, 3 are
  // listed as 0, 1, 3, 4, 2. Repeated positions make the list fall back to id order.
  int indexInMenu = 0;
};

class ShopWorld {
 public:
  // Comes first so that the world exists before the constructor's body creates objects. The
  // members below are plain pointers that this class never deletes.
  eng::testing::ScopedWorld world{eng::InstallPhysics};
  MainGameManager* mgr = nullptr;
  CarShopPanel* panel = nullptr;
  PurchaseNeededPanel* shortfall = nullptr;
  MissionsController* mc = nullptr;
  ShopController* shop = nullptr;
  SpawnCar* spawn = nullptr;
  eng::GameObject* car = nullptr;
  VehicleController* vc = nullptr;

  explicit ShopWorld(const std::vector<CarSpec>& specs) {
    // Clears keys left by an earlier test before any component is made. It also wipes whatever was
    // set before construction.
    eng::PlayerPrefs::DeleteAll();
    Add<ContentManager>("ContentManager", [&](ContentManager& c) {
      for (const CarSpec& s : specs) {
        Cars car;
        car.needPointsForCar = s.coins;
        car.gemsCar = s.gems > 0;
        car.needGemsForCar = s.gems;
        car.indexInMenu = s.indexInMenu;
        car.resourceNameCar = "Cars/None";
        c.cars.push_back(car);
      }
    });
    mgr = Add<MainGameManager>("MainGameManager");
    Add<CoinsController>("Coins");
    Add<GemsController>("Gems");
    Add<PlayerLevelController>("Levels");
    mc = Add<MissionsController>("Missions");
    shop = Add<ShopController>("Shop");
    // Made before the shop panel, whose setup copies this pointer; in the other order the panel
    // would get null.
    shortfall = Add<PurchaseNeededPanel>("Shortfall", [&](PurchaseNeededPanel& p) {
      p.carTitle = Child(p.gameObject(), "CarTitle");
      p.toyTitle = Child(p.gameObject(), "ToyTitle");
      p.additiveTitle = Child(p.gameObject(), "AdditiveTitle");
      p.tuningTitle = Child(p.gameObject(), "TuningTitle");
      p.currencyText = Child(p.gameObject(), "Missing")->AddComponent<eng::Text>();
    });
    // Starts hidden, so a test that finds it active knows a purchase fell short.
    shortfall->gameObject()->SetActive(false);
    panel = Add<CarShopPanel>("CarShopPanel", [&](CarShopPanel& p) {
      p.buyCarButton = Child(p.gameObject(), "Buy")->AddComponent<eng::Button>();
      p.testDriveButton = Child(p.gameObject(), "TestDrive")->AddComponent<eng::Button>();
      p.buyText = Child(p.gameObject(), "BuyText");
      p.buyInCredit = Child(p.gameObject(), "BuyInCredit");
      p.noMoreCarsPanel = Child(p.gameObject(), "NoMoreCars");
      p.carPrice = Child(p.gameObject(), "Price")->AddComponent<eng::Text>();
      p.purchaseNeededCurrencyPanel = shortfall;
    });
    // The player's car, never woken.
    car = eng::GameObject::Create("PlayerCar");
    car->SetActive(false);
    car->tag = "Vehicle";
    vc = car->AddComponent<VehicleController>();
    // Half full, so a refill shows: entering the shop must store 50, not 25.
    vc->fuel.capacity = 50;
    vc->fuel.amount = 25;
    spawn = Add<SpawnCar>("SpawnCar", [&](SpawnCar& s) { s.createdCar = car; });
  }

  // T has to be named at the call, since it can't be deduced from a lambda.
  template <class T>
  T* Add(const char* name, std::function<void(T&)> setup = {}) {
    return eng::testing::Make<T>(name, std::move(setup));
  }

  static eng::GameObject* Child(eng::GameObject* parent, const char* name) {
    eng::GameObject* go = eng::GameObject::Create(name);
    go->transform()->SetParent(parent->transform());
    return go;
  }

  // Replaces both balances rather than adding to them, and takes negative amounts too.
  void Wallet(int coins, int gems) {
    keys::PlayerCoinsAmount.Set(coins);
    keys::PlayerGemsAmount.Set(gems);
  }
};

}  // namespace offroad::testing
