// The police story's first mission played through the game binary: the
// patrol car swapped in at the police garage, the sighting, the chase to the
// crash, the landed crew, the scientist, and the patrol car handed back.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/testing/run_command.h"
#include "platform/testing/temp_dir.h"

namespace offroad {
namespace {

TEST(PoliceStory, TheUfoIsChasedToItsCrashAndThePatrolCarGoesBackToTheGarage) {
  const std::string assets = OFFROAD_SOURCE_DIR "/assets";
  const std::string data = eng::testing::FreshDir("police-story").string();
  int rc = -1;
  const std::string out = eng::testing::RunGame("--headless --strict --dt 0.05 --assets " + assets + " --data-dir " + data +
                                                    " --script " + assets + "/scripts/police-story.txt --load-store " +
                                                    assets + "/scripts/police-story.json",
                                                rc);
  ASSERT_EQ(rc, 0) << out;
  size_t at = 0;
  for (const char* step : {"missions: mission 64 accepted", "car spawned: MissionCars/PatrolCar",
                           "missions: mission 64 checkpoint 0 passed",
                           "tap Canvas/Panels/Cutscene1Tutorial/CloseButton",
                           "missions: mission 64 checkpoint 1 passed", "tap Canvas/Panels/Cutscene3Tutorial/CloseButton",
                           "missions: mission 64 checkpoint 2 passed", "car spawned: Cars/Hatchback",
                           "missions: mission 64 completed: +"}) {
    at = out.find(step, at);
    ASSERT_NE(at, std::string::npos) << step << "\n" << out;
  }
}

// Where a Vinnie-garage step leaves the own car: a point on the ground in
// front of the door. Below the ground, the car is spawned there sunk into it
// on the next launch and cannot move.
const nlohmann::json* FindId(const nlohmann::json& o, int id, std::array<float, 3>& at) {
  const auto& p = o.contains("transform") ? o["transform"].value("position", nlohmann::json::array({0, 0, 0}))
                                          : nlohmann::json::array({0, 0, 0});
  const std::array<float, 3> mine{at[0] + p[0].get<float>(), at[1] + p[1].get<float>(), at[2] + p[2].get<float>()};
  if (o.value("id", -1) == id) {
    at = mine;
    return &o;
  }
  if (o.contains("children"))
    for (const auto& c : o["children"]) {
      std::array<float, 3> sub = mine;
      if (const nlohmann::json* r = FindId(c, id, sub)) {
        at = sub;
        return r;
      }
    }
  return nullptr;
}

TEST(PoliceStory, TheOwnCarLeftAtVinniesGarageDrivesAwayOnTheNextLaunch) {
  const std::string assets = OFFROAD_SOURCE_DIR "/assets";
  std::ifstream in(assets + "/resources/Missions/Missions.json");
  const nlohmann::json missions = nlohmann::json::parse(in);
  std::array<float, 3> at{0, 0, 0};
  ASSERT_TRUE(FindId(missions["objects"][0], 651, at)) << "the Vinnie garage's point for the own car";

  const std::filesystem::path data = eng::testing::FreshDir("vinnie-garage-relaunch");
  std::ifstream base(assets + "/scripts/vinnie-garage.json");
  nlohmann::json store = nlohmann::json::parse(base);
  const char* axes[] = {"SavedCarPositionX", "SavedCarPositionY", "SavedCarPositionZ"};
  for (int i = 0; i < 3; ++i) store[axes[i]] = {{"type", "float"}, {"value", at[size_t(i)]}};
  store["SavedCarRotationY"] = {{"type", "float"}, {"value", 0.0}};
  std::ofstream(data / "store.json") << store.dump();
  std::ofstream(data / "drive.txt") << "0.5 tap Canvas/StartScreen/PlayButton\n1.5 drive-to " << at[0] << " "
                                    << at[2] + 15 << " 15\n+1 quit\n";
  int rc = -1;
  const std::string out = eng::testing::RunGame("--headless --strict --dt 0.05 --assets " + assets + " --data-dir " +
                                                    (data / "d").string() + " --load-store " +
                                                    (data / "store.json").string() + " --script " +
                                                    (data / "drive.txt").string(),
                                                rc);
  EXPECT_EQ(rc, 0) << out;
}

}  // namespace
}  // namespace offroad
