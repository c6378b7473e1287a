// The racing levels and the collectibles played through the game binary: a
// race taken from the open world's racing offer, won and paid on the way
// back; every level of the catalogue driven through its gates, in order,
// inside its gold time; a drive that knocks over a prop and finds a treasure.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testing/run_command.h"
#include "platform/testing/temp_dir.h"

namespace offroad {
namespace {
namespace fs = std::filesystem;
using nlohmann::json;

const std::string kAssets = OFFROAD_SOURCE_DIR "/assets";

std::string RunGame(const std::string& args, int& rc) {
  return eng::testing::RunGame("--headless --strict --assets " + kAssets + " " + args + " --dump-store", rc);
}

json Dump(const std::string& out) {
  const size_t at = out.rfind("\n{");
  return json::parse(out.substr(at == std::string::npos ? 0 : at + 1));
}

int Int(const json& dump, const char* key) { return dump.contains(key) ? dump[key]["value"].get<int>() : -1; }

json ReadJson(const std::string& path) {
  std::ifstream f(path);
  return json::parse(f);
}

TEST(RacingScript, ARaceTakenInTheWorldIsWonAndPaidOnTheWayBack) {
  const fs::path data = eng::testing::FreshDir("racing-play");
  int rc = -1;
  const std::string out = RunGame("--data-dir " + data.string() + " --load-store " + kAssets +
                                      "/scripts/racing.json --script " + kAssets + "/scripts/racing.txt",
                                  rc);
  ASSERT_EQ(rc, 0) << out;
  const json dump = Dump(out);
  EXPECT_EQ(Int(dump, "levelID"), 1);
  EXPECT_EQ(Int(dump, "Tasks_Trophies"), 1);
  EXPECT_EQ(Int(dump, "FirstHintShown"), 1);
  // Twice mission 20's reward: 500 coins, 3 gems, 100 xp.
  EXPECT_EQ(Int(dump, "PlayerCoinsAmount"), 5000 + 1000);
  EXPECT_EQ(Int(dump, "PlayerGemsAmount"), 10 + 6);
}

// Finds an object by id anywhere in a template's tree.
const json* FindId(const json& o, long long id) {
  if (o.value("id", -1LL) == id) return &o;
  if (o.contains("children"))
    for (const json& c : o["children"])
      if (const json* r = FindId(c, id)) return r;
  return nullptr;
}

// The gates of a level template in the order its checkpoint manager shows them.
std::vector<std::pair<float, float>> Gates(const std::string& resource) {
  const json doc = ReadJson(kAssets + "/resources/" + resource + ".json");
  const json& root = doc["objects"][0];
  std::vector<std::pair<float, float>> gates;
  for (const json& c : root["components"])
    if (c["type"] == "CheckPointManager")
      for (const json& ref : c["checkPoints"]) {
        const json* g = FindId(root, std::stoll(ref.get<std::string>().substr(1)));
        if (g) gates.emplace_back(g->at("transform")["position"][0].get<float>(), g->at("transform")["position"][2].get<float>());
      }
  return gates;
}

class EveryLevel : public ::testing::TestWithParam<int> {};

TEST_P(EveryLevel, IsDrivenThroughItsGatesInsideItsGoldTime) {
  const int level = GetParam();
  const json game = ReadJson(kAssets + "/scenes/Game.json");
  json levels;
  for (const json& o : game["objects"])
    if (o.value("name", "") == "ContentManager") levels = o["components"][0]["levels"];
  ASSERT_LT(level, int(levels.size()));
  const json& entry = levels[size_t(level)];
  const auto gates = Gates(entry["resourceNameLevel"]);
  ASSERT_GE(gates.size(), 8u);

  const fs::path data = eng::testing::FreshDir("racing-level-" + std::to_string(level));
  json store = ReadJson(kAssets + "/scripts/racing.json");
  store["levelID"] = {{"type", "int"}, {"value", level}};
  store["FirstHintShown"] = {{"type", "int"}, {"value", 1}};
  std::ofstream(data / "store.json") << store.dump();
  std::ostringstream script;
  script << "0.5 tap Canvas/StartScreen/PlayButton\n2 drive-to 150 418 20\n"
            "20 tap Canvas/Panels/MissionInfoPanel/AcceptTaskButton\n";
  double t = 25;
  for (const auto& [x, z] : gates) {
    script << t << " drive-to " << x << " " << z << " 75\n";
    t += 0.1;
  }
  script << "200 quit\n";
  std::ofstream(data / "race.txt") << script.str();

  int rc = -1;
  const std::string out = RunGame("--data-dir " + (data / "d").string() + " --load-store " +
                                      (data / "store.json").string() + " --script " + (data / "race.txt").string(),
                                  rc);
  ASSERT_EQ(rc, 0) << out;
  // The finish panel opens only inside the gold time, and it moves the level on.
  EXPECT_EQ(Int(Dump(out), "levelID"), level + 1) << out;
  EXPECT_EQ(Int(Dump(out), "Tasks_Trophies"), 1);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, EveryLevel, ::testing::Range(0, 8));

TEST(CollectiblesScript, AKnockedOverCrateAndAFoundTreasurePayOnce) {
  const fs::path data = eng::testing::FreshDir("collectibles-play");
  int rc = -1;
  const std::string out = RunGame("--data-dir " + data.string() + " --load-store " + kAssets +
                                      "/scripts/treasures.json --script " + kAssets + "/scripts/treasures.txt",
                                  rc);
  ASSERT_EQ(rc, 0) << out;
  const json dump = Dump(out);
  EXPECT_EQ(Int(dump, "Crate0"), 1);
  EXPECT_EQ(Int(dump, "Treasure2"), 1);
  EXPECT_EQ(Int(dump, "TotalTreasures"), 1);
  EXPECT_EQ(Int(dump, "PlayerCoinsAmount"), 5000 + 50);
  EXPECT_EQ(Int(dump, "PlayerGemsAmount"), 10 + 10);
}

}  // namespace
}  // namespace offroad
