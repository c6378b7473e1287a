// The economy's scripts through the game binary, as a player's runs would go.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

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
  const std::string cmd = std::string(OFFROAD_BINARY) + " --headless --strict --frames 12000 --dump-store --assets " +
                          assets + " --data-dir " + data.string() + " --script " + assets + "/scripts/" + script + " " +
                          extra + " 2>" + log.string();
  ScriptRun r;
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  std::array<char, 4096> buf;
  while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  r.rc = WEXITSTATUS(pclose(p));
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

}  // namespace
}  // namespace offroad
