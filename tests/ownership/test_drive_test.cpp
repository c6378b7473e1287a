// The test drive's start rules and its guard: however the drive ends, the
// player's stored car is the one the shop put beside it.
#include <gtest/gtest.h>

#include "missions/mission_links.h"
#include "ownership_fixture.h"
#include "ownership/gas_station_button.h"

namespace offroad {
namespace {

using testing::CarSpec;
using testing::ShopWorld;

struct DriveWorld : ShopWorld {
  TestDriveController* drive = nullptr;
  eng::GameObject* testCar = nullptr;

  DriveWorld() : ShopWorld({CarSpec{0, 0, 0}, CarSpec{8000, 0, 1}, CarSpec{0, 40, 2}}) {
    drive = Add<TestDriveController>("TestDrive");
    AdsManager::testdrive_available = true;
    keys::PurchasedCar.Set(0, 1);
    keys::GasStationPassed.Set();
    // The player's car as the shop stored it.
    keys::SavedCarPositionX.Set(10);
    keys::SavedCarPositionZ.Set(-5);
    keys::FuelLevel.Set(50);
    keys::SelectedCar.Set(0);
    spawn->createdCar = nullptr;
    spawn->inShop = true;
  }

  // The shop spawns the test car from its template; here a bare car stands in.
  void Drive(int id) {
    drive->RequestStartTestDrive(id);
    testCar = eng::GameObject::Create("TestCar");
    testCar->SetActive(false);
    testCar->tag = "Vehicle";
    auto* tvc = testCar->AddComponent<VehicleController>();
    tvc->fuel.capacity = 80;
    tvc->fuel.amount = 2;
    testCar->transform()->SetPosition(eng::Vector3(300, 5, 300));
    spawn->createdCar = testCar;
  }

  void ExpectPlayersCar(const char* how) {
    EXPECT_FLOAT_EQ(keys::SavedCarPositionX.Get(), 10) << how;
    EXPECT_FLOAT_EQ(keys::SavedCarPositionZ.Get(), -5) << how;
    EXPECT_FLOAT_EQ(keys::FuelLevel.Get(), 50) << how;
    EXPECT_EQ(keys::SelectedCar.Get(), 0) << how;
  }
};

TEST(TestDrive, StartIsRefusedForOwnedUnknownOrSwitchedOffCars) {
  struct Case {
    int id;
    bool available;
    bool starts;
  };
  for (Case c : {Case{1, true, true}, Case{0, true, false}, Case{-1, true, false}, Case{3, true, false},
                 Case{1, false, false}}) {
    DriveWorld w;
    AdsManager::testdrive_available = c.available;
    w.drive->RequestStartTestDrive(c.id);
    EXPECT_EQ(TestDriveController::IsTestDriveActive(), c.starts) << c.id << " " << c.available;
    EXPECT_EQ(w.drive->TestDriveCarId, c.starts ? c.id : -1);
  }
}

TEST(TestDrive, NoSavePointWritesTheTestCarAsThePlayers) {
  DriveWorld w;
  w.Drive(1);
  ASSERT_TRUE(TestDriveController::IsTestDriveActive());
  EXPECT_FALSE(w.spawn->inShop);
  // The missions' save, a station's refuel and shop, the shop's entry: all inert.
  mission_links::SaveCarStateFromCar(true);
  auto* fuel = w.Add<FuelController>("Fuel");
  eng::GameObject* b = eng::GameObject::Create("Refuel");
  b->AddComponent<eng::Button>();
  auto* refuel = b->AddComponent<GasStationButton>();
  fuel->refuelButton = b->GetComponent<eng::Button>();
  w.mc->missions.resize(3);
  w.mc->activeMissionsIds = {1};
  fuel->OpenGasStation();
  refuel->RefuelCar();
  w.world.Seconds(9);
  // Refuelling works for the test car, but the tutorial's step is no progress for it.
  EXPECT_FLOAT_EQ(w.testCar->GetComponent<VehicleController>()->fuel.amount, 80);
  EXPECT_EQ(w.mc->activeMissionsIds, std::vector<int>{1});
  w.shop->OpenShop();
  EXPECT_FALSE(w.spawn->inShop);
  w.ExpectPlayersCar("during the drive");
}

TEST(TestDrive, EveryEndLeavesThePlayersCarAsItWas) {
  for (const char* how : {"return", "quit", "scene unload"}) {
    DriveWorld w;
    w.Drive(2);
    // A writer that missed the guard: the snapshot still wins.
    keys::FuelLevel.Set(2);
    keys::SavedCarPositionX.Set(300);
    keys::SelectedCar.Set(2);
    if (std::string(how) == "return") {
      w.drive->EndTestDriveAndReturnToShop();
      EXPECT_TRUE(w.spawn->inShop);
      EXPECT_EQ(w.panel->selectedCar, 2) << "the tested car is preselected";
      EXPECT_FALSE(TestDriveController::IsTestDriveActive());
    } else if (std::string(how) == "quit") {
      w.drive->OnApplicationQuit();
    } else {
      eng::Destroy(w.drive->gameObject());
      w.world.Frames(1);
    }
    w.ExpectPlayersCar(how);
  }
}

}  // namespace
}  // namespace offroad
