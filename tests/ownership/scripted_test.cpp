// The economy's scripts through the game binary, as a player's runs would go.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/testing/run_command.h"
#include "platform/testing/temp_dir.h"

namespace offroad {
namespace {
namespace fs = std::filesystem;

struct ScriptRun {
  int rc = -1;
  nlohmann::json store;  // --dump-store
  std::string log;
};

ScriptRun RunScript(const fs::path& data, const std::string& script, const std::string& extra = {}) {
  const std::string assets = OFFROAD_SOURCE_DIR "/assets";
  const fs::path log = data.string() + ".log";
  const std::string cmd = std::string(OFFROAD_BINARY) + " --headless --strict --dump-store --assets " +
                          assets + " --data-dir " + data.string() + " --script " + assets + "/scripts/" + script + " " +
                          extra + " 2>" + log.string();
  ScriptRun r;
  const std::string out = eng::testing::RunCommand(cmd, r.rc);
  r.log = eng::testing::ReadTextFile(log);
  r.store = nlohmann::json::parse(out, nullptr, false);
  fs::remove(log);
  return r;
}

int IntKey(const nlohmann::json& store, const char* key) {
  if (!store.is_object() || !store.contains(key)) return -1;
  return store[key]["value"].get<int>();
}

TEST(NewPlayer, BuysTheFirstCarRefuelsAndReachesTheCarService) {
  fs::path data = eng::testing::FreshDir("new-player");
  fs::remove_all(data);
  const ScriptRun r = RunScript(data, "new-player.txt");
  EXPECT_EQ(r.rc, 0) << r.log;
  EXPECT_EQ(r.log.find("not carried out"), std::string::npos) << r.log;
  EXPECT_EQ(IntKey(r.store, "PurchasedCar0"), 1) << r.log;
  EXPECT_EQ(IntKey(r.store, "SelectedCar"), 0);
  EXPECT_EQ(IntKey(r.store, "GasStationPassed"), 1) << r.log;
  // Mission 2 runs, at its first checkpoint in front of the car service.
  EXPECT_EQ(IntKey(r.store, "LastCheckPointOnMission2"), 0) << r.log;
  EXPECT_TRUE(r.store.contains("SerializedMissionsData"));
  fs::remove_all(data);
}

// Past the tutorial with no job running, a low tank and money for a car and an additive.
std::string EconomyStore(const char* store) {
  return std::string("--services " OFFROAD_SOURCE_DIR "/assets/services/economy.json --load-store " OFFROAD_SOURCE_DIR
                     "/assets/scripts/") +
         store;
}

TEST(Economy, RefuelsTestDrivesBuysSwitchesCarsAndUpgradesTheEngine) {
  fs::path data = eng::testing::FreshDir("economy");
  fs::remove_all(data);
  const ScriptRun r = RunScript(data, "economy.txt", EconomyStore("economy.json"));
  EXPECT_EQ(r.rc, 0) << r.log;
  EXPECT_EQ(r.log.find("not carried out"), std::string::npos) << r.log;
  // The fuel additive: 20 of the 60 gems, for 900 played seconds.
  EXPECT_EQ(IntKey(r.store, "FuelAdditive"), 1) << r.log;
  EXPECT_GT(IntKey(r.store, "FuelAdditiveEndTime"), 900);
  EXPECT_EQ(IntKey(r.store, "PlayerGemsAmount"), 40);
  // Car 1 bought for its 8000 coins after the test drive, and driven off full.
  EXPECT_EQ(IntKey(r.store, "PurchasedCar1"), 1);
  EXPECT_NE(r.log.find("car spawned: Cars/FarmPickup at (-20.00, 6.50, -60.00) with 70.0 l"), std::string::npos) << r.log;
  // The test car went out and came back before the purchase.
  EXPECT_NE(r.log.find("tap Canvas/HUD/ReturnToShopButton"), std::string::npos);
  // Owning two cars opens the home garage: the new car parks, the old one drives out full.
  EXPECT_EQ(IntKey(r.store, "GarageTutorialWasShown"), 1);
  EXPECT_NE(r.log.find("car spawned: Cars/Hatchback at (46.00, 6.50, -40.00) with 45.0 l"), std::string::npos) << r.log;
  EXPECT_EQ(IntKey(r.store, "SelectedCar"), 0);
  // The car service: the old car's first engine level for 1000 coins raises its power by a tenth.
  EXPECT_EQ(IntKey(r.store, "EngineUpgrade10"), 1) << r.log;
  EXPECT_EQ(IntKey(r.store, "PlayerCoinsAmount"), 11000);
  EXPECT_NE(r.log.find("car service: engine level 1, max power"), std::string::npos) << r.log;
  // Saved behind the fade at the service's save point, a metre up, with a full tank.
  auto number = [&](const char* key) { return r.store.contains(key) ? r.store[key]["value"].get<double>() : -1e9; };
  EXPECT_DOUBLE_EQ(number("SavedCarPositionX"), -70);
  EXPECT_DOUBLE_EQ(number("SavedCarPositionY"), 7.5);
  EXPECT_DOUBLE_EQ(number("SavedCarPositionZ"), -157);
  EXPECT_DOUBLE_EQ(number("FuelLevel"), 45);
  fs::remove_all(data);
}

// The shop's own leave button: out without buying (the old car back beside
// the shop, full), then in again to buy the pickup, which drives off with its
// own 70-litre tank rather than the old car's 45.
TEST(Shop, LeavesWithoutBuyingThenBuysAndDrivesOffInTheNewCarFull) {
  fs::path data = eng::testing::FreshDir("shop-visit");
  fs::remove_all(data);
  const ScriptRun r = RunScript(data, "shop-visit.txt", EconomyStore("economy.json"));
  EXPECT_EQ(r.rc, 0) << r.log;
  EXPECT_NE(r.log.find("car spawned: Cars/Hatchback at (-20.00, 6.50, -60.00) with 45.0 l"), std::string::npos) << r.log;
  EXPECT_NE(r.log.find("car spawned: Cars/FarmPickup at (-20.00, 6.50, -60.00) with 70.0 l"), std::string::npos) << r.log;
  EXPECT_EQ(IntKey(r.store, "PurchasedCar1"), 1);
  EXPECT_EQ(IntKey(r.store, "SelectedCar"), 1);
  fs::remove_all(data);
}

TEST(Economy, AnAdditiveEndsAfterItsPlayedSeconds) {
  fs::path data = eng::testing::FreshDir("additive-expiry");
  fs::remove_all(data);
  const ScriptRun r = RunScript(data, "additive-expiry.txt", EconomyStore("additive-expiry.json"));
  EXPECT_EQ(r.rc, 0) << r.log;
  EXPECT_GE(IntKey(r.store, "TotalTimePlayed"), 5);
  EXPECT_EQ(IntKey(r.store, "FuelAdditive"), 0) << r.log;
  EXPECT_EQ(IntKey(r.store, "FuelAdditiveEndTime"), 0);
  fs::remove_all(data);
}

}  // namespace
}  // namespace offroad
