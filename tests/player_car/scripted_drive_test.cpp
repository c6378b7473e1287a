// The first-drive script through the game binary, on its store and again
// from a saved car state, as a player's runs would go.
#include <gtest/gtest.h>

#include "platform/testing/run_command.h"

#include <array>
#include <cmath>
#include <utility>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>

#include "platform/math/mathf.h"
#include "platform/store/player_prefs.h"
#include "platform/store/pref_store.h"
#include "platform/testing/scoped_world.h"
#include "platform/testing/temp_dir.h"
#include "player_car/spawn_car.h"
#include "platform/physics/install.h"

namespace offroad {
namespace {
namespace fs = std::filesystem;

using eng::testing::RunGame;

std::string Base(const fs::path& data) {
  const std::string assets = OFFROAD_SOURCE_DIR "/assets";
  return "--headless --assets " + assets + " --script " + assets + "/scripts/first-drive.txt --data-dir " +
         data.string() + " --strict";
}

// Where the status line puts the car at a time (x, z), or NaN.
std::pair<float, float> StatusAt(const std::string& log, const std::string& t) {
  std::smatch m;
  std::regex re("t=" + t + " speed=[^\\n]* pos=\\(([-0-9.]+), [-0-9.]+, ([-0-9.]+)\\)");
  if (!std::regex_search(log, m, re)) return {std::nanf(""), std::nanf("")};
  return {std::stof(m[1]), std::stof(m[2])};
}

TEST(FirstDrive, PlaysOnTheSavedCarAndPutsItBackWithMoveCar) {
  fs::path data = eng::testing::FreshDir("first-drive");
  int rc = -1;
  const std::string log = RunGame(Base(data) + " --load-store " OFFROAD_SOURCE_DIR "/assets/scripts/first-drive.json", rc);
  EXPECT_EQ(rc, 0) << log;
  EXPECT_NE(log.find("car spawned: Cars/Hatchback at (2.00, 7.00, -220.00) with 32.5 l"), std::string::npos) << log;
  EXPECT_NE(log.find("camera cabin"), std::string::npos) << log;
  EXPECT_NE(log.find("camera cinematic"), std::string::npos) << log;
  EXPECT_NE(log.find("move-car: placing the car"), std::string::npos) << log;
  EXPECT_NE(log.find("move-car: car set down at"), std::string::npos) << log;
  EXPECT_EQ(log.find("not carried out"), std::string::npos) << log;
  // It drove off on the pedals, and the wheel turned it right of the street's line.
  const auto [x, z] = StatusAt(log, "9.0");
  EXPECT_GT(std::hypot(x - 2, z + 220), 80) << log;
  EXPECT_GT(x, 12) << log;
  fs::remove_all(data);
}

TEST(FirstDrive, ASecondRunStartsAtTheSavedCarState) {
  // The store of a player whose car a venue saved, written as the game writes it.
  std::string store;
  {
    eng::testing::ScopedWorld w{eng::InstallPhysics};
    std::string err;
    ASSERT_TRUE(eng::PrefsMergeJson(eng::PlayerPrefs::Backend(),
                                    eng::testing::ReadTextFile(OFFROAD_SOURCE_DIR "/assets/scripts/first-drive.json"), &err))
        << err;
    SaveCarState::Save(eng::Vector3(-20, 6.5f, -60), eng::Vector3(0, 90, 0), 1, 12.5f, false);
    store = eng::PrefsToJson(eng::PlayerPrefs::Backend());
  }
  fs::path data = eng::testing::FreshDir("first-drive-saved");
  eng::testing::WriteTextFile(data / "saved.json", store);
  int rc = -1;
  const std::string log = RunGame(Base(data) + " --load-store " + (data / "saved.json").string(), rc);
  EXPECT_EQ(rc, 0) << log;
  EXPECT_NE(log.find("car spawned: Cars/Hatchback at (-20.00, 7.50, -60.00) with 12.5 l"), std::string::npos) << log;
  // Facing east on the west road: the throttle takes it up x.
  EXPECT_GT(StatusAt(log, "6.0").first, 20) << log;
  EXPECT_NE(log.find("move-car: car set down at"), std::string::npos) << log;
  fs::remove_all(data);
}

}  // namespace
}  // namespace offroad
