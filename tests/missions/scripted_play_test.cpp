// Mission 2 played through the game binary as a player would: driven with
// drive-to through its checkpoints to its destination, then mission 3 taken;
// and a second start that resumes where the first one quit.
#include <gtest/gtest.h>

#include "platform/testing/run_command.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/testing/temp_dir.h"

namespace offroad {
namespace {
namespace fs = std::filesystem;

using eng::testing::RunGame;

// Builds the command line for one headless run. The script is named relative to assets/scripts,
// and the data directory decides which saved state the run sees.
std::string Args(const fs::path& data, const std::string& script) {
  const std::string assets = OFFROAD_SOURCE_DIR "/assets";
  return "--headless --strict --assets " + assets + " --data-dir " + data.string() + " --script " +
         assets + "/scripts/" + script;
}

// The dump is the last line of the output: one JSON object.
nlohmann::json Dump(const std::string& out) {
  // Finds the last line that begins with a brace and skips the newline before it. With no such
  // line, as when the JSON is the whole output, parsing starts at 0. This relies on the dump being
  // printed on a single line.
  const size_t at = out.rfind("\n{");
  return nlohmann::json::parse(out.substr(at == std::string::npos ? 0 : at + 1));
}

// A missing key gives -1, so a check against 0 passes only if 0 was really stored.
int Int(const nlohmann::json& dump, const char* key) {
  return dump.contains(key) ? dump[key]["value"].get<int>() : -1;
}

TEST(MissionsScript, TheLaundryRunCompletesAndTheOfficeJobIsTaken) {
  const fs::path data = eng::testing::FreshDir("missions-play");
  int rc = -1;
  const std::string out =
      RunGame(Args(data, "missions.txt") + " --load-store " OFFROAD_SOURCE_DIR "/assets/scripts/missions.json --dump-store", rc);
  // Stops here on a failed run, because its output may hold no dump to parse.
  ASSERT_EQ(rc, 0) << out;
  for (const char* line : {"missions: mission 2 checkpoint 0 passed", "missions: mission 2 checkpoint 1 passed",
                           "missions: mission 2 completed: +400 coins, +2 gems, +80 xp", "missions: mission 3 accepted"})
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
  const nlohmann::json dump = Dump(out);
  // The loaded store starts with 1200 coins and 10 gems, so the sums show that the reward in the
  // log was added to the balance exactly once.
  EXPECT_EQ(Int(dump, "PlayerCoinsAmount"), 1200 + 400);
  EXPECT_EQ(Int(dump, "PlayerGemsAmount"), 10 + 2);
  EXPECT_EQ(Int(dump, "PlayerXP"), 80);
  // Checkpoints count from 0, so 1 means the second was the last one passed.
  EXPECT_EQ(Int(dump, "LastCheckPointOnMission2"), 1);
  EXPECT_EQ(Int(dump, "MissionToActivate"), 3);
  EXPECT_TRUE(dump.contains("SerializedMissionsData"));
  // The panel after the laundry run is the tutorial's last: closing it ends the tutorial.
  EXPECT_TRUE(dump.contains("TutorialPassed"));
}

TEST(MissionsScript, AStartAfterQuittingAtTheFirstCheckPointResumesAtTheNext) {
  const fs::path data = eng::testing::FreshDir("missions-resume");
  int rc = -1;
  std::string out = RunGame(Args(data, "missions-first-checkpoint.txt") +
                            " --load-store " OFFROAD_SOURCE_DIR "/assets/scripts/missions.json --dump-store",
                        rc);
  ASSERT_EQ(rc, 0) << out;
  EXPECT_EQ(Int(Dump(out), "LastCheckPointOnMission2"), 0);
  // The second run uses the same data directory but loads no prepared store, so all it knows of
  // the mission is what the first run saved on quitting.
  out = RunGame(Args(data, "missions-resume.txt") + " --dump-store", rc);
  ASSERT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("missions: stored state loaded; active: [2]"), std::string::npos) << out;
  EXPECT_NE(out.find("missions: mission 2 checkpoint 1 passed"), std::string::npos) << out;
  // The first checkpoint must not be passed again: its line belongs to the first run's output,
  // which this one has replaced.
  EXPECT_EQ(out.find("checkpoint 0 passed"), std::string::npos) << out;
  EXPECT_EQ(Int(Dump(out), "LastCheckPointOnMission2"), 1);
}

TEST(MissionsScript, VinniesGarageSwapsInTheTowTruckAndTakesItBackAtTheDropOff) {
  const fs::path data = eng::testing::FreshDir("vinnie-garage");
  int rc = -1;
  const std::string out = RunGame(Args(data, "vinnie-garage.txt") + " --dt 0.05 --load-store " OFFROAD_SOURCE_DIR
                                                                       "/assets/scripts/vinnie-garage.json --dump-store",
                                  rc);
  ASSERT_EQ(rc, 0) << out;
  // Each search starts where the previous one matched, so the lines must come in this order:
  // mission accepted, tow truck in, drop-off passed, own car back, mission completed. A line not
  // found gives npos, and a search from npos finds nothing either, so the single check on the last
  // position covers the whole chain.
  const size_t accepted = out.find("missions: mission 42 accepted");
  const size_t truck = out.find("car spawned: MissionCars/TowTruck", accepted);
  const size_t passed = out.find("missions: mission 42 checkpoint 0 passed", truck);
  const size_t own = out.find("car spawned: Cars/Hatchback", passed);
  const size_t completed = out.find("missions: mission 42 completed: +", own);
  EXPECT_NE(completed, std::string::npos) << out;
  const nlohmann::json dump = Dump(out);
  // Once the player's own car is back, the stored mission car must be present and 0; a missing key
  // would read as -1.
  EXPECT_EQ(Int(dump, "MissionCar"), 0);
}

}  // namespace
}  // namespace offroad
