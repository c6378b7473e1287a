// The gauge's bands, refuelling on the physics step, the tutorial's first
// refuel, the out-of-fuel rescue and the additives.
#include <gtest/gtest.h>

#include "ownership_fixture.h"
#include "shell/my_real_time_played.h"
#include "ownership/buy_additive.h"
#include "ownership/gas_station_button.h"
#include "ownership/out_of_fuel_panel.h"

namespace offroad {
namespace {

using testing::ShopWorld;

// Builds a shop world with a single default car, then wires the gauge, the refuel button and the
// rescue panel to one FuelController. The tests write the car's fuel amount straight into the
// vehicle, then either call Update by hand for one gauge reading or run the world's clock so that
// physics steps do the work. Results are read back from the components, the car and the saved
// keys. Each test, and each case in the looped ones, builds a fresh world, so gauge state and
// counters start over.
struct FuelWorld : ShopWorld {
  FuelController* fuel = nullptr;
  GasStationButton* refuel = nullptr;
  OutOfFuelPanel* rescue = nullptr;

  FuelWorld() : ShopWorld({testing::CarSpec{}}) {
    fuel = Add<FuelController>("Fuel", [&](FuelController& f) {
      f.fuelSlider = Child(f.gameObject(), "Gauge")->AddComponent<eng::Slider>();
      f.foregroundSlider = Child(f.gameObject(), "Fill")->AddComponent<eng::Image>();
      f.outOfFuelPanel = Child(f.gameObject(), "OutOfFuel");
    });
    // The panel goes inactive before OutOfFuelPanel is added, so its button can be wired before
    // the panel first opens. Tests open it after setting fuel and gems, since the button's state
    // is checked right after that.
    fuel->outOfFuelPanel->SetActive(false);
    rescue = fuel->outOfFuelPanel->AddComponent<OutOfFuelPanel>();
    rescue->requestFuelButton = Child(fuel->outOfFuelPanel.get(), "RequestFuel")->AddComponent<eng::Button>();
    eng::GameObject* b = eng::GameObject::Create("Refuel");
    // Kept inactive while both components are added. The Button and the GasStationButton share
    // this one object, and the controller gets the same Button, so a test can read its
    // interactable flag through either.
    b->SetActive(false);
    b->AddComponent<eng::Button>();
    refuel = b->AddComponent<GasStationButton>();
    fuel->refuelButton = b->GetComponent<eng::Button>();
  }
};

// The steps share one world and the warning counter only adds up, so their order matters. The
// edges belong to the lower band: 27.5 of 50 is 0.55 and already medium, 15 of 50 is 0.30 and
// already low. Falling on to 20 or 10 inside a band adds nothing. Only the climb to 40 re-arms the
// medium warning, which is why 27 brings the count to 4.
TEST(Fuel, GaugeBandsWarnOnceOnEachWayDown) {
  FuelWorld w;
  struct Step {
    float amount;
    FuelBand band;
    int warnings;
  };
  // 50 litres: 0.8 high, 0.55 medium (one warning), 0.30 low (one more),
  // back to 0.50 re-arms only the low warning.
  const Step steps[] = {{40, FuelBand::High, 0},  {27.5f, FuelBand::Medium, 1}, {20, FuelBand::Medium, 1},
                        {15, FuelBand::Low, 2},   {10, FuelBand::Low, 2},       {25, FuelBand::Medium, 2},
                        {14, FuelBand::Low, 3},   {40, FuelBand::High, 3},      {27, FuelBand::Medium, 4}};
  for (const Step& s : steps) {
    w.vc->fuel.amount = s.amount;
    w.fuel->Update();
    EXPECT_EQ(BandOf(w.vc->fuel.FuelPercentage()), s.band) << s.amount;
    EXPECT_EQ(w.fuel->lowFuelWarnings, s.warnings) << s.amount;
    // The expected colour comes from the controller's own fields, so changing the palette does not
    // break the test; only a wrong choice of band does.
    const eng::Color want = s.band == FuelBand::High ? w.fuel->high : s.band == FuelBand::Medium ? w.fuel->medium : w.fuel->low;
    EXPECT_EQ(w.fuel->foregroundSlider->color, want) << s.amount;
  }
}

// The change is measured from the value shown, not from the last amount. From a shown 30, a drop
// to 29 is exactly one litre and is ignored. The next drop is only 0.01, but 28.99 lies 1.01 below
// the shown 30, so the slider moves.
TEST(Fuel, GaugeIgnoresALitreOrLess) {
  FuelWorld w;
  w.vc->fuel.amount = 30;
  w.fuel->Update();
  EXPECT_FLOAT_EQ(w.fuel->fuelSlider->value(), 30);
  EXPECT_FLOAT_EQ(w.fuel->fuelSlider->maxValue, 50);
  w.vc->fuel.amount = 29;
  w.fuel->Update();
  EXPECT_FLOAT_EQ(w.fuel->fuelSlider->value(), 30);
  w.vc->fuel.amount = 28.99f;
  w.fuel->Update();
  EXPECT_FLOAT_EQ(w.fuel->fuelSlider->value(), 28.99f);
}

TEST(Fuel, RefuelAddsTenLitresASecondOnThePhysicsStepAndStopsAtTheBrim) {
  FuelWorld w;
  w.vc->fuel.amount = 0;
  w.fuel->OpenGasStation();
  ASSERT_TRUE(w.refuel->enabled());
  w.refuel->RefuelCar();
  w.world.Seconds(2.5);
  // Ten litres a second for 2.5 seconds gives 25. The half litre of slack equals 0.05 seconds of
  // flow and absorbs where the physics steps fall.
  EXPECT_NEAR(w.vc->fuel.amount, 25, 0.5);
  EXPECT_TRUE(w.refuel->refuelCar);
  // 0.3 litres short of a 50.15-litre tank: one step never carries it past.
  w.vc->fuel.capacity = 50.15f;
  // About 25 litres are still missing, some 2.5 seconds of flow, so 3 seconds reach the brim with
  // time to spare. The pump must then switch itself off and save the exact capacity.
  w.world.Seconds(3);
  EXPECT_FLOAT_EQ(w.vc->fuel.amount, 50.15f);
  EXPECT_FALSE(w.refuel->refuelCar);
  EXPECT_FLOAT_EQ(keys::FuelLevel.Get(), 50.15f);
  EXPECT_EQ(keys::InGarage.Get(), 0);
  // Full: the button is off when the panel opens again.
  w.fuel->CloseGasStation(true);
  w.fuel->OpenGasStation();
  EXPECT_FALSE(w.fuel->refuelButton->interactable);
}

TEST(Fuel, TheFirstRefuelOfMissionOneEndsItAndStartsMissionTwo) {
  FuelWorld w;
  // Mission ids index this list, so ids 1 and 2 need three entries, with slot 0 unused here.
  w.mc->missions.resize(3);
  w.mc->activeMissionsIds = {1};
  w.vc->fuel.amount = 45;
  w.fuel->OpenGasStation();
  w.refuel->RefuelCar();
  // Only 5 litres are missing, half a second of flow, so the refuel is complete within this
  // second.
  w.world.Seconds(1);
  EXPECT_TRUE(keys::GasStationPassed.IsSet());
  EXPECT_FALSE(w.mc->missions[1].available);
  EXPECT_EQ(w.mc->activeMissionsIds, std::vector<int>{2});
  // A later refuel does none of it.
  w.vc->fuel.amount = 45;
  w.fuel->CloseGasStation(true);
  w.fuel->OpenGasStation();
  w.refuel->RefuelCar();
  w.world.Seconds(1);
  // Comparing the whole list also catches mission two being added a second time.
  EXPECT_EQ(w.mc->activeMissionsIds, std::vector<int>{2});
}

TEST(Fuel, RescueForGemsChargesOnce) {
  struct Case {
    int gems;
    bool enabled;
  };
  // The rescue costs 15 gems, so the cases sit one below the price, exactly on it and well above
  // it. With 40 gems the double press must leave 25, not 10.
  for (Case c : {Case{14, false}, Case{15, true}, Case{40, true}}) {
    FuelWorld w;
    w.Wallet(0, c.gems);
    w.vc->fuel.amount = 0;
    w.fuel->outOfFuelPanel->SetActive(true);
    EXPECT_EQ(w.rescue->requestFuelButton->interactable, c.enabled) << c.gems;
    // Two presses in one frame (a double tap) pay one full tank.
    w.rescue->RequestFuel();
    w.rescue->RequestFuel();
    EXPECT_EQ(keys::PlayerGemsAmount.Get(), c.enabled ? c.gems - 15 : c.gems) << c.gems;
    EXPECT_FLOAT_EQ(w.vc->fuel.amount, c.enabled ? 50 : 0) << c.gems;
    EXPECT_EQ(w.fuel->outOfFuelPanel->activeSelf(), !c.enabled) << c.gems;
  }
}

TEST(Fuel, FreeTowGoesToTheNearestStationAndTiesKeepTheFirst) {
  FuelWorld w;
  w.car->transform()->SetPosition(eng::Vector3(0, 0, 0));
  auto station = [&](float x, float z) {
    eng::GameObject* s = eng::GameObject::Create("Station");
    s->transform()->SetPosition(eng::Vector3(x, 0, z));
    w.mc->gasStations.push_back(s->transform());
  };
  // The first three stations are all 100 away from the car at the origin, and the fourth is 300
  // away. The first one added must win the tie, and x alone tells: it is 100 there, 0 at the other
  // two and 300 at the far one.
  station(100, 0);
  station(0, 100);
  station(0, -100);
  station(300, 0);
  w.vc->fuel.amount = 0;
  w.fuel->outOfFuelPanel->SetActive(true);
  w.rescue->EvacuateCarToNearestGasStation();
  EXPECT_FLOAT_EQ(w.car->transform()->position().x, 100);
  EXPECT_TRUE(w.fuel->teleported);
  // The free tow only moves the car; the tank stays empty and the player still has to refuel at
  // the station.
  EXPECT_FLOAT_EQ(w.vc->fuel.amount, 0);
  EXPECT_FALSE(w.fuel->outOfFuelPanel->activeSelf());
}

// The station's fuel additive offer, its shortfall going to the world's panel.
BuyAdditive* FuelAdditiveOffer(FuelWorld& w) {
  eng::GameObject* go = eng::GameObject::Create("FuelAdditiveOffer");
  // The offer stays inactive until its kind, button, text and shortfall panel are set, so it never
  // becomes active half wired.
  go->SetActive(false);
  auto* offer = go->AddComponent<BuyAdditive>();
  offer->fuel = true;
  offer->buyButton = ShopWorld::Child(go, "Buy")->AddComponent<eng::Button>();
  offer->purchasedText = ShopWorld::Child(go, "Active");
  offer->purchaseNeededCurrencyPanel = w.shortfall;
  go->SetActive(true);
  return offer;
}

TEST(Fuel, AdditiveLastsNineHundredPlayedSeconds) {
  FuelWorld w;
  w.Wallet(0, 25);
  keys::AdditiveTutorial.Set(1);
  MyRealTimePlayed::myRealtimeStatic = 1000;
  BuyAdditive* offer = FuelAdditiveOffer(w);
  offer->BuyAdditiveNow();
  EXPECT_EQ(keys::FuelAdditive.Get(), 1);
  // The end is stored on the played-time clock: 1000 now plus 900 gives 1900. The price is 20
  // gems, which leaves 5 of the 25.
  EXPECT_EQ(keys::FuelAdditiveEndTime.Get(), 1900);
  EXPECT_EQ(keys::PlayerGemsAmount.Get(), 5);
  EXPECT_TRUE(offer->purchasedText->activeSelf());
  EXPECT_FALSE(offer->buyButton->gameObject()->activeSelf());
  // Short of gems for the engine additive: the shortfall shows the 15 missing.
  offer->fuel = false;
  offer->engine = true;
  offer->UpdateAdditives();
  offer->BuyAdditiveNow();
  EXPECT_EQ(keys::EngineAdditive.Get(), 0);
  EXPECT_TRUE(w.shortfall->additiveTitle->activeSelf());
  EXPECT_EQ(w.shortfall->currencyText->text, "15");
  // 900 seconds are 15 whole minutes; anything under 60 seconds reads as less than one minute
  // instead of zero.
  EXPECT_EQ(RemainingTimeText(900), "remaining_time 15 minutes");
  EXPECT_EQ(RemainingTimeText(59), "remaining_time < 1 minutes");
}

// A played clock near the int limit (a cloud's played time is clamped to
// it) and a wallet at the lowest int: the end time and the shortfall stop at
// the limits instead of wrapping.
TEST(Fuel, AnAdditiveNearTheIntLimitsNeitherWrapsItsEndNorItsShortfall) {
  struct Case {
    int clock, gems;
    int end;          // stored end time, -1 when not bought
    const char* shortfall;  // shown amount, null when bought
  };
  // In the first case the clock plus 900 would pass the int limit by 800, so the end is held at
  // the limit. In the second the clock is already there, so end and clock are equal. In the third,
  // 20 minus the lowest int is 2147483668, which is 21 over the limit, so the text shows
  // 2147483647.
  const Case cases[] = {{INT32_MAX - 100, 25, INT32_MAX, nullptr},
                        {INT32_MAX, 25, INT32_MAX, nullptr},
                        {1000, INT32_MIN, -1, "2147483647"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clock);
    FuelWorld w;
    w.Wallet(0, c.gems);
    keys::AdditiveTutorial.Set(1);
    MyRealTimePlayed::myRealtimeStatic = c.clock;
    BuyAdditive* offer = FuelAdditiveOffer(w);
    offer->BuyAdditiveNow();
    if (c.end >= 0) {
      EXPECT_EQ(keys::FuelAdditive.Get(), 1);
      EXPECT_EQ(keys::FuelAdditiveEndTime.Get(), c.end);
      // Equality has to pass, because a clock already at the limit leaves no room for a later end.
      // A wrapped sum would be negative and fail.
      EXPECT_GE(keys::FuelAdditiveEndTime.Get(), c.clock) << "not over before it began";
      EXPECT_EQ(keys::PlayerGemsAmount.Get(), c.gems - 20);
    } else {
      EXPECT_EQ(keys::FuelAdditive.Get(), 0);
      EXPECT_EQ(w.shortfall->currencyText->text, c.shortfall);
    }
  }
}

}  // namespace
}  // namespace offroad
