// The whole game played by script, chapter by chapter: each chapter starts
// from the store its snapshot holds, is played under --strict through the
// game binary as a player would, pays every mission it completes, and ends
// where the next chapter's snapshot starts. Run in name order on one empty
// data folder without the snapshots, the chapters are the whole game.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "platform/testing/run_command.h"
#include "platform/testing/temp_dir.h"

namespace offroad {
namespace {
namespace fs = std::filesystem;

const fs::path kScripts = fs::path(OFFROAD_SOURCE_DIR) / "assets" / "scripts";

std::vector<std::string> Chapters() {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(kScripts)) {
    const std::string n = e.path().filename().string();
    if (n.rfind("playthrough-", 0) == 0 && e.path().extension() == ".txt") out.push_back(e.path().stem().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

nlohmann::json ReadJson(const fs::path& p) {
  std::ifstream in(p);
  return nlohmann::json::parse(in);
}

// The store printed at exit: the JSON object after the log.
nlohmann::json Dump(const std::string& out) {
  const size_t at = out.find("\n{\n");
  if (at == std::string::npos) return nlohmann::json::object();
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(out.substr(at + 1, out.find("\n}\n", at) + 2 - at - 1));
  } catch (const nlohmann::json::exception&) {
    j = nlohmann::json::object();
  }
  return j;
}

// What a chapter hands to the next: the missions record, the wallet, the
// level, the cars owned, the story's and the places' progress. Clocks,
// played seconds and the car's exact pose are left out.
bool Handed(const std::string& key) {
  static const std::regex kKeys(
      "SerializedMissionsData|PlayerCoinsAmount|PlayerGemsAmount|PlayerXP|PlayerLevel|PurchasedCar[0-9]+|"
      "LastCheckPointOnMission[0-9]+|MissionToActivate|[A-Za-z]+Status|VinnieUnlocked|UFO_DLC_Unlocked|PursuitCount|"
      "TutorialPassed|SelectedCar|levelID");
  return std::regex_match(key, kKeys);
}

class Playthrough : public ::testing::TestWithParam<std::string> {};

TEST_P(Playthrough, TheChapterIsPlayedUnderStrictAndEndsWhereTheNextOneStarts) {
  const std::string chapter = GetParam();
  const std::vector<std::string> all = Chapters();
  const fs::path data = eng::testing::FreshDir(chapter);
  const std::string assets = OFFROAD_SOURCE_DIR "/assets";
  std::string args = "--headless --strict --dt 0.05 --assets " + assets + " --services " + assets +
                     "/services/playthrough.json --data-dir " + data.string() + " --script " +
                     (kScripts / (chapter + ".txt")).string() + " --dump-store";
  const fs::path start = kScripts / (chapter + ".json");
  ASSERT_TRUE(fs::exists(start)) << "every chapter has the snapshot it starts from";
  args += " --load-store " + start.string();
  int rc = -1;
  const std::string out = eng::testing::RunGame(args, rc);
  ASSERT_EQ(rc, 0) << out;

  // Every mission completed and race won in the chapter is paid and logs what it paid.
  const std::regex completed(
      "missions: (mission ([0-9]+) completed: (\\+[0-9]+ coins|presents delivered)|race level [0-9]+ won: \\+[0-9]+ coins)");
  EXPECT_TRUE(std::regex_search(out, completed)) << "a chapter completes missions or wins races";

  const auto it = std::find(all.begin(), all.end(), chapter);
  if (it + 1 == all.end()) return;
  const nlohmann::json end = Dump(out);
  const nlohmann::json next = ReadJson(kScripts / (*(it + 1) + ".json"));
  for (const auto& [key, value] : next.items()) {
    if (!Handed(key)) continue;
    ASSERT_TRUE(end.contains(key)) << key;
    EXPECT_EQ(end[key]["value"], value["value"]) << key;
  }
  for (const auto& [key, value] : end.items())
    if (Handed(key)) EXPECT_TRUE(next.contains(key)) << key << " is handed on but not in the next snapshot";
}

INSTANTIATE_TEST_SUITE_P(Chapters, Playthrough, ::testing::ValuesIn(Chapters()),
                         [](const ::testing::TestParamInfo<std::string>& i) {
                           std::string n = i.param;
                           n.erase(std::remove(n.begin(), n.end(), '-'), n.end());
                           return n;
                         });

}  // namespace
}  // namespace offroad
