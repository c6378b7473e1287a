// Parking in the home garage, the owned-car list and the choice on leaving.
#include <gtest/gtest.h>

#include "ownership/garage_entry_point.h"
#include "ownership_fixture.h"
#include "platform/ui/canvas.h"

namespace offroad {
namespace {

using testing::CarSpec;
using testing::ShopWorld;

TEST(HomeGarage, ParkingRefuelsAndLeavingTakesTheChosenCar) {
  ShopWorld w({CarSpec{0, 0, 0}, CarSpec{8000, 0, 2}, CarSpec{15000, 0, 1}});
  keys::PurchasedCar.Set(0, 1);
  keys::PurchasedCar.Set(1, 2);  // a cloud record's 2 is owned too
  keys::SelectedCar.Set(0);
  w.mgr->garageMenu = eng::GameObject::Create("GarageMenu");
  w.mgr->garageMenu->SetActive(false);
  eng::GameObject* content = eng::GameObject::Create("Content");
  content->AddComponent<eng::RectTransform>();
  w.mgr->garageScrollViewContent = content->transform();
  eng::GameObject* spot = eng::GameObject::Create("PointToSpawnCar");
  spot->transform()->SetPosition(eng::Vector3(40, 6.5f, -34));
  auto* garage = w.Add<GarageEntryPoint>("Garage", [&](GarageEntryPoint& g) { g.pointToSpawnCar = spot->transform(); });
  w.vc->fuel.amount = 3;
  garage->Park();
  EXPECT_TRUE(w.spawn->inGarage);
  EXPECT_TRUE(w.mgr->garageMenu->activeSelf());
  EXPECT_FLOAT_EQ(keys::FuelLevel.Get(), 50);
  EXPECT_EQ(keys::InGarage.Get(), 1);
  EXPECT_FLOAT_EQ(keys::SavedCarPositionX.Get(), 40);
  EXPECT_EQ(garage->selectedCar, 0);
  // Two owned cars: the list keeps its minimum width.
  EXPECT_FLOAT_EQ(content->GetComponent<eng::RectTransform>()->sizeDelta.x, 1260);
  EXPECT_EQ(garage->orderOfButtons, (std::vector<int>{0, 2, 1}));
  garage->selectedCar = 1;
  garage->CloseGarage();
  EXPECT_EQ(keys::SelectedCar.Get(), 1);
  EXPECT_FALSE(w.spawn->inGarage);
  EXPECT_FALSE(w.mgr->garageMenu->activeSelf());
  // An unowned choice never becomes the selected car.
  garage->Park();
  garage->selectedCar = 2;
  garage->CloseGarage();
  EXPECT_EQ(keys::SelectedCar.Get(), 1);
}

}  // namespace
}  // namespace offroad
