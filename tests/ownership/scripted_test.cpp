// The economy's scripts through the game binary, as a player's runs would go.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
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

// The x and z of the last "car spawned" line of a run, or a far point.
std::pair<float, float> LastSpawn(const std::string& log) {
  const size_t at = log.rfind("car spawned: ");
  float x = 1e9f, y = 0, z = 1e9f;
  if (at != std::string::npos) std::sscanf(log.c_str() + log.find(" at (", at), " at (%f, %f, %f)", &x, &y, &z);
  return {x, z};
}

// Every venue entered and left through what its HUD shows, nothing bought on
// the way: the town's (a gas station, the car shop, the home garage, the car
// service) and those out of town (two gas stations, and the racing entry,
// whose race is left from its pause menu).
struct VenueRun {
  const char* script;
  std::vector<std::string> lines;  // in the log, in this order
  float x, z;                      // where the last car stands
};

class Venues : public ::testing::TestWithParam<VenueRun> {};

TEST_P(Venues, EachIsEnteredAndLeftByTheButtonsItShows) {
  const VenueRun& v = GetParam();
  fs::path data = eng::testing::FreshDir(v.script);
  fs::remove_all(data);
  const ScriptRun r = RunScript(data, std::string(v.script) + ".txt", EconomyStore("venues.json"));
  EXPECT_EQ(r.rc, 0) << r.log;
  EXPECT_EQ(r.log.find("not carried out"), std::string::npos) << r.log;
  size_t from = 0;
  for (const std::string& line : v.lines) {
    from = r.log.find(line, from);
    ASSERT_NE(from, std::string::npos) << line << "\n" << r.log;
  }
  EXPECT_EQ(IntKey(r.store, "PlayerCoinsAmount"), 20000);
  EXPECT_EQ(IntKey(r.store, "SelectedCar"), 0);
  const auto [x, z] = LastSpawn(r.log);
  EXPECT_LT(std::hypot(x - v.x, z - v.z), 10) << x << ", " << z;
  fs::remove_all(data);
}

INSTANTIATE_TEST_SUITE_P(
    Game, Venues,
    ::testing::Values(
        VenueRun{"venues-town",
                 {"tap Canvas/Panels/GasStationPanel/CloseButton",
                  // Out of the shop and the home garage in the same car.
                  "tap Canvas/Panels/CarShopPanel/Shop/LeaveButton",
                  "car spawned: Cars/Hatchback at (-20.00, 6.50, -60.00)",
                  "tap Canvas/Panels/GarageMenu/CloseButton",
                  "car spawned: Cars/Hatchback at (46.00, 6.50, -40.00)",
                  "tap Canvas/Panels/CarServiceMenu/Views/EngineViewButton",
                  "tap Canvas/Panels/CarServiceMenu/Upgrades/LeaveButton"},
                 46, -40},
        VenueRun{"venues-out",
                 {"tap Canvas/Panels/GasStationPanel/CloseButton", "tap Canvas/Panels/GasStationPanel/CloseButton",
                  "tap Canvas/Panels/MissionInfoPanel/AcceptTaskButton",
                  "tap Canvas/PauseMenu/PausePanel/BackToTownButton"},
                 // Back in the world at the racing entry.
                 150, 418}),
    [](const auto& info) { return std::string(info.param.script).substr(7); });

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

// A toy from the gas station hung in a cabin slot through the toy tutorial, a
// rim set and a steering wheel bought and fitted, rims, body and headlights
// painted and the front wheels driven, all by taps, drags and typing.
TEST(Customise, AToyRimsAWheelPaintAndTheDrivetrain) {
  fs::path data = eng::testing::FreshDir("customise");
  fs::remove_all(data);
  const ScriptRun r = RunScript(data, "customise.txt",
                                "--services " OFFROAD_SOURCE_DIR "/assets/services/offline.json --load-store " OFFROAD_SOURCE_DIR
                                "/assets/scripts/customise.json");
  EXPECT_EQ(r.rc, 0) << r.log;
  EXPECT_EQ(r.log.find("not carried out"), std::string::npos) << r.log;
  // Toy 0 for its 5 gems, hung in slot 0; the slot tip is done.
  EXPECT_EQ(IntKey(r.store, "PurchasedToy0"), 1) << r.log;
  EXPECT_EQ(IntKey(r.store, "PlayerGemsAmount"), 7);
  EXPECT_EQ(IntKey(r.store, "SelectedInteriorToySlot0"), 0);
  EXPECT_EQ(IntKey(r.store, "ToyTutorial"), 1);
  // Rim set 12 and steering wheel 3, each 1000 coins, fitted on car 0.
  EXPECT_EQ(IntKey(r.store, "RimsStatus12"), 1);
  EXPECT_EQ(IntKey(r.store, "SelectedRims0"), 12);
  EXPECT_EQ(IntKey(r.store, "SteeringWheelStatus3"), 1);
  EXPECT_EQ(IntKey(r.store, "SelectedSteeringWheel0"), 3);
  EXPECT_EQ(IntKey(r.store, "PlayerCoinsAmount"), 600);
  // Colours as the fingers and the keyboard picked them: gold rims and a blue
  // body from drags along the hue strip and in the colour box, amber
  // headlights typed in hex. The drivetrain is front-wheel.
  auto colour = [&](const char* part) {
    const std::string p(part);
    for (const char* c : {"R0", "G0", "B0"})
      if (!r.store.contains(p + "Color" + c)) return std::array<float, 3>{-1, -1, -1};
    return std::array<float, 3>{r.store[p + "ColorR0"]["value"].get<float>(), r.store[p + "ColorG0"]["value"].get<float>(),
                                r.store[p + "ColorB0"]["value"].get<float>()};
  };
  const auto rims = colour("Rims"), body = colour("Car"), lamps = colour("Headlight");
  EXPECT_TRUE(rims[0] > 0.6f && rims[0] > rims[1] && rims[1] > rims[2] + 0.3f) << rims[0] << " " << rims[1] << " " << rims[2];
  EXPECT_TRUE(body[2] > 0.5f && body[2] > body[1] + 0.2f && body[1] >= body[0]) << body[0] << " " << body[1] << " " << body[2];
  EXPECT_FLOAT_EQ(lamps[0], 1);
  EXPECT_FLOAT_EQ(lamps[1], 128.0f / 255);
  EXPECT_FLOAT_EQ(lamps[2], 0);
  EXPECT_EQ(IntKey(r.store, "Car0Drivetrain"), 1);
  fs::remove_all(data);
}

}  // namespace
}  // namespace offroad
