// Whole runs of the game through the runner, on the shipped services files.
#include <gtest/gtest.h>

#include "platform/testing/run_command.h"
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace offroad {
namespace {
namespace fs = std::filesystem;

// The store dump is read from standard output alone.
std::string RunGame(const std::string& args, int& rc) { return eng::testing::RunGame(args, rc, false); }

// A file that can't be opened reads as an empty string, so CountEvents gives 0 for a log that was
// not written.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The log holds one JSON object per line. Blank lines are skipped, an object without an "event"
// entry does not match, and a line that is not JSON throws and fails the test.
int CountEvents(const fs::path& log, const std::string& name) {
  std::istringstream in(ReadFile(log));
  int n = 0;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && nlohmann::json::parse(line)["event"] == name) ++n;
  return n;
}

// A data directory for one test. The process id in its name keeps parallel runs apart, and the
// constructor clears what an earlier process with the same id may have left. It only removes: the
// directory does not exist until the game or the test creates it.
struct RunDir {
  fs::path dir;
  explicit RunDir(const char* tag) : dir(fs::temp_directory_path() / (std::string(tag) + std::to_string(::getpid()))) {
    fs::remove_all(dir);
  }
  // Also runs when an ASSERT leaves the test early.
  ~RunDir() { fs::remove_all(dir); }
};

const std::string kSource = OFFROAD_SOURCE_DIR;

TEST(Scripts, FirstLaunchOfflineReachesPlayWithTheGrantAndNoRewardedPayment) {
  RunDir d("offroad-offline-");
  int rc = -1;
  const std::string out = RunGame("--headless --strict --data-dir " + d.dir.string() + " --services " + kSource +
                                  "/assets/services/offline.json --script " + kSource +
                                  "/assets/scripts/first-launch.txt --dump-store",
                              rc);
  // Stops here on a failed run, since its output need not be JSON and parsing it would throw.
  ASSERT_EQ(rc, 0) << out;
  const auto store = nlohmann::json::parse(out);
  EXPECT_EQ(store["PlayerCoinsAmount"]["value"], 10500);
  EXPECT_EQ(store["PlayerGemsAmount"]["value"], 10);
  EXPECT_TRUE(store.contains("InitialCoins")) << "Play was reached";
  EXPECT_EQ(store["FirstStart"]["value"], 1) << "the terms were accepted";
  // The coins above are the grant alone; a rewarded payment would show up both there and as an
  // event here.
  EXPECT_EQ(CountEvents(d.dir / "analytics.log", "RewardedAD"), 0);
  const std::string log = ReadFile(d.dir / "logs" / "offroad.log");
  // Shows that a rewarded ad really was asked for and failed, so the missing payment is not just a
  // missing request.
  EXPECT_NE(log.find("Rewarded ad failed to load an ad with error"), std::string::npos);
  EXPECT_EQ(log.find("were not carried out"), std::string::npos) << log;
}

TEST(Scripts, RewardedCoinsAndThePrivacyScreenWithEveryServiceAnswering) {
  RunDir d("offroad-services-");
  int rc = -1;
  const std::string out = RunGame("--headless --strict --data-dir " + d.dir.string() + " --services " + kSource +
                                  "/assets/services/default.json --script " + kSource +
                                  "/assets/scripts/services.txt --dump-store",
                              rc);
  ASSERT_EQ(rc, 0) << out;
  const auto store = nlohmann::json::parse(out);
  // 10500 is what the offline run ends with, and 200 is one rewarded payment. A payment made twice
  // would give 10900.
  EXPECT_EQ(store["PlayerCoinsAmount"]["value"], 10500 + 200) << "one rewarded ad, paid once";
  EXPECT_TRUE(store.contains("OptOutRequested"));
  const fs::path analytics = d.dir / "analytics.log";
  EXPECT_EQ(CountEvents(analytics, "RewardedAD"), 1);
  EXPECT_EQ(CountEvents(analytics, "NewPlayer"), 1);
  const std::string log = ReadFile(d.dir / "logs" / "offroad.log");
  EXPECT_EQ(log.find("were not carried out"), std::string::npos) << log;

  // After the opt-out a later run sends nothing.
  const auto before = fs::file_size(analytics);
  // Uses the same data directory, so the stored opt-out carries over. An unchanged file size means
  // that not one event was added in 300 frames.
  RunGame("--headless --frames 300 --data-dir " + d.dir.string(), rc);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(fs::file_size(analytics), before);
}

TEST(Scripts, ABadServicesFileStopsTheRunWithItsKey) {
  RunDir d("offroad-badservices-");
  // RunDir has only cleared the path, and the services file needs a directory to go into.
  fs::create_directories(d.dir);
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the game reads it.
  std::ofstream(d.dir / "s.json") << R"({"ads": {"rewarded": {"fill": "lots"}}})";
  int rc = -1;
  // Built by hand because RunGame here returns standard output alone; 2>&1 brings in the error
  // text that names the bad key.
  const std::string cmd = std::string(OFFROAD_BINARY) + " --headless --frames 10 --data-dir " + d.dir.string() +
                    " --services " + (d.dir / "s.json").string() + " 2>&1";
  const std::string out = eng::testing::RunCommand(cmd, rc);
  EXPECT_NE(rc, 0);
  EXPECT_NE(out.find("ads.rewarded.fill"), std::string::npos) << out;
}

}  // namespace
}  // namespace offroad
