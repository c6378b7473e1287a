// Two data folders on one cloud folder are two devices of one player, run
// through the game's own binary with the shipped scripts.
#include <gtest/gtest.h>

#include "platform/testing/run_command.h"
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "persistence/serialization.h"
#include "platform/services/games_service.h"
#include "platform/physics/install.h"
#include "platform/testing/scoped_world.h"
#include "platform/testing/temp_dir.h"

namespace offroad {
namespace {
namespace fs = std::filesystem;
using eng::testing::ReadTextFile;

// Ends in a slash because the tests append bare file names to it, both for scripts and for the
// player stores given to --load-store.
const std::string kScripts = std::string(OFFROAD_SOURCE_DIR) + "/assets/scripts/";

// What one run of the binary leaves to check. rc stays -1 until RunCommand fills it in; store is a
// discarded JSON value when standard output was not valid JSON, which IntKey reads as "no key".
struct DeviceRun {
  int rc = -1;
  nlohmann::json store;  // --dump-store
  std::string log;
};

// Runs the binary once as the device whose store lives in `data` and returns its exit code, dumped
// store and log. Calling it twice with the same `data` is the same device starting again. `extra`
// is pasted into the command as it is, so it may carry several options separated by spaces.
DeviceRun Play(const fs::path& data, const fs::path& cloud, const std::string& script, const std::string& extra = "") {
  // The log goes beside the data folder, not into it: data folder "a" gives "a.log". A second run
  // on the same folder overwrites the first run's log, so r.log belongs to this run alone.
  const fs::path logFile = data.string() + ".log";
  const std::string cmd = std::string(OFFROAD_BINARY) + " --headless --strict --dump-store --data-dir " +
                          data.string() + " --cloud-dir " + cloud.string() + " --script " + kScripts + script + " " +
                          extra + " 2>" + logFile.string();
  DeviceRun r;
  const std::string out = eng::testing::RunCommand(cmd, r.rc);
  r.log = ReadTextFile(logFile);
  // The last argument turns exceptions off. A run that stopped before dumping its store still
  // returns here, and the caller can report rc together with the log.
  r.store = nlohmann::json::parse(out, nullptr, false);
  return r;
}

// Gives -1 when the dump could not be parsed or the key was not stored, so a failed run shows up
// as a wrong number in the expectation instead of an exception.
int IntKey(const DeviceRun& r, const char* key) {
  if (!r.store.is_object() || !r.store.contains(key)) return -1;
  return r.store[key]["value"].get<int>();
}

// A `played` of -1 means no save was found under the name; `record` then holds only its defaults.
struct Cloud {
  double played = -1;
  GameSaveStruct record;
};

// Reads in the test process what the binary uploaded, through the games service and deserializer
// instead of the raw files. The service gets a world of its own, which ends on return, before the
// next device is started.
Cloud ReadCloud(const fs::path& dir) {
  eng::testing::ScopedWorld sw{eng::InstallPhysics};
  eng::LocalGamesService::SetCloudDir(dir.string());
  Cloud c;
  if (auto v = eng::LocalGamesService().GetSavedGame("MainSave")) {
    c.played = v->totalTimePlayed;
    c.record = Serialization::deserialization(v->data);
    // The flag and the error text are static, so they are read straight after the call they
    // describe.
    EXPECT_FALSE(Serialization::dataIsNull) << Serialization::error;
  }
  return c;
}

// Three runs pass one player back and forth: A uploads, B takes A's save and uploads a longer one,
// A takes that. Each step relies on the cloud folder left by the one before, so the runs cannot be
// reordered.
TEST(TwoDevices, EachTakesTheProgressOfTheOneThatPlayedLonger) {
  const fs::path root = eng::testing::FreshDir("two-devices");
  const fs::path cloud = root / "cloud", a = root / "a", b = root / "b";

  // A uploads at start, then plays 20 s more without a change.
  DeviceRun first = Play(a, cloud, "cloud-device-a.txt", "--load-store " + kScripts + "cloud-player-a.json");
  ASSERT_EQ(first.rc, 0) << first.log;
  Cloud afterA = ReadCloud(cloud);
  // 600 is the time at the upload. The seconds A plays afterwards stay in its own store, which is
  // why aPlayed must come out larger than the cloud's figure.
  EXPECT_EQ(afterA.played, 600);
  EXPECT_EQ(afterA.record.characterName, std::optional<std::string>("DeviceA"));
  EXPECT_EQ(afterA.record.coins, 5000);
  const int aPlayed = IntKey(first, "TotalTimePlayed");
  EXPECT_GT(aPlayed, 600);

  // B, fresh, takes A's progress, plays longer than A's unsynced seconds,
  // and its first Play (the grant) goes up.
  DeviceRun second = Play(b, cloud, "cloud-device-b.txt");
  ASSERT_EQ(second.rc, 0) << second.log;
  EXPECT_NE(second.log.find("the cloud is ahead"), std::string::npos) << second.log;
  EXPECT_EQ(second.store["CharacterName"]["value"], "DeviceA");
  // The first-run grant is 15500 - 5000 = 10500 coins, added on top of the wallet taken from the
  // cloud.
  EXPECT_EQ(IntKey(second, "PlayerCoinsAmount"), 15500) << "A's 5000 and the first-run grant";
  Cloud afterB = ReadCloud(cloud);
  // Compared with A's local time, not with the uploaded 600: if B stopped between the two, A would
  // still be ahead of the cloud on its next start.
  EXPECT_GT(afterB.played, aPlayed);
  EXPECT_EQ(afterB.record.coins, 15500);
  // The mark that the grant was given travels with the record, so A does not add another 10500
  // when it takes this save.
  EXPECT_EQ(afterB.record.initialCoins, 1);

  // A starts again and takes B's.
  DeviceRun third = Play(a, cloud, "cloud-device-a-again.txt");
  ASSERT_EQ(third.rc, 0) << third.log;
  EXPECT_NE(third.log.find("the cloud is ahead"), std::string::npos) << third.log;
  EXPECT_EQ(IntKey(third, "PlayerCoinsAmount"), 15500) << "B's wallet, and no second grant";
  // A may go on counting after taking the save, hence "at least". The cloud's time is a double and
  // the store's an int, so the fraction is cut off first.
  EXPECT_GE(IntKey(third, "TotalTimePlayed"), int(afterB.played));
  fs::remove_all(root);
}

TEST(TwoDevices, ARecordFromANewerBuildShowsTheUpdateMessageAndNothingGoesUp) {
  const fs::path root = eng::testing::FreshDir("newer-build");
  const fs::path cloud = root / "cloud", d = root / "d";
  {
    // The inner block ends this world before the binary runs on the same cloud folder.
    eng::testing::ScopedWorld sw{eng::InstallPhysics};
    eng::LocalGamesService::SetCloudDir(cloud.string());
    GameSaveStruct newer;
    newer.coins = 1;
    newer.tutorialPassed = 1;
    newer.initialCoins = 1;
    newer.versionCode = 2;  // the scene's versionId is 1
    ASSERT_TRUE(eng::LocalGamesService().PutSavedGame("MainSave", {Serialization::serialization(newer), 100, "newer", {}}));
  }
  // The whole text is kept and compared after the run, so a change to any part of the save's
  // description counts as an upload.
  const std::string metaBefore = ReadTextFile(cloud / "MainSave.meta.json");
  // The local wallet holds 300 coins and the cloud record 1, so a restore would be visible as 1 in
  // the dumped store.
  eng::testing::WriteTextFile(root / "player.json", R"({"TutorialPassed": {"type": "int", "value": 1},
      "InitialCoins": {"type": "int", "value": 1}, "GasStationPassed": {"type": "int", "value": 1},
      "TotalTimePlayed": {"type": "int", "value": 900}, "PlayerCoinsAmount": {"type": "int", "value": 300}})");
  DeviceRun run = Play(d, cloud, "cloud-update-needed.txt", "--load-store " + (root / "player.json").string());
  EXPECT_EQ(run.rc, 0) << "the update message and the store button were shown\n" << run.log;
  EXPECT_NE(run.log.find("newer version"), std::string::npos) << run.log;
  EXPECT_EQ(ReadTextFile(cloud / "MainSave.meta.json"), metaBefore) << "nothing uploaded";
  EXPECT_EQ(IntKey(run, "PlayerCoinsAmount"), 300) << "nothing restored";
  fs::remove_all(root);
}

// The services file scripts the games service for a run: a refused sign-in
// is remembered, nothing reaches the cloud, and a bad section stops the run.
TEST(TwoDevices, TheServicesFileScriptsTheGamesService) {
  const fs::path root = eng::testing::FreshDir("services-file");
  const fs::path cloud = root / "cloud";
  eng::testing::WriteTextFile(root / "refused.json", R"({"gamesService": {"silentSignIn": "canceled"}})");
  // Script and player are those of device A in the first test, where the save does reach the
  // cloud. The only difference is the services file, so the missing save comes from the refused
  // sign-in.
  DeviceRun refused = Play(root / "a", cloud, "cloud-device-a.txt",
                           "--load-store " + kScripts + "cloud-player-a.json --services " + (root / "refused.json").string());
  ASSERT_EQ(refused.rc, 0) << refused.log;
  EXPECT_EQ(IntKey(refused, "RefusedAuthentication"), 1);
  EXPECT_NE(refused.log.find("SignInStatus.Canceled"), std::string::npos) << refused.log;
  EXPECT_FALSE(fs::exists(cloud / "MainSave.meta.json"));

  eng::testing::WriteTextFile(root / "bad.json", R"({"gamesService": {"commit": "sometimes"}})");
  DeviceRun bad = Play(root / "b", cloud, "cloud-device-a.txt", "--services " + (root / "bad.json").string());
  EXPECT_NE(bad.rc, 0);
  EXPECT_NE(bad.log.find("gamesService: \"commit\""), std::string::npos) << bad.log;
  fs::remove_all(root);
}

// What the run was told and could not do fails it, with a message: an
// upload that failed every retry, a remote value of the wrong type or a key
// the game does not have.
TEST(TwoDevices, ACloudSaveNotWrittenOrARefusedRemoteValueFailsTheRun) {
  const fs::path root = eng::testing::FreshDir("run-failures");
  struct Case {
    const char* services;
    const char* message;
  };
  // The second row gives the known key banner_enable a text value. The third has a proper boolean,
  // but under a name one letter longer, which the game does not know.
  const Case cases[] = {
      {R"({"gamesService": {"commit": "error"}})", "the cloud save could not be written"},
      {R"({"remoteConfig": {"values": {"banner_enable": "yes"}}})", "remote value(s) were refused"},
      {R"({"remoteConfig": {"values": {"banner_enabled": true}}})", "remote value(s) were refused"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.services);
    // Every case gets a numbered folder, so no store or cloud save from an earlier case can affect
    // the next.
    const fs::path dir = root / std::to_string(n++);
    eng::testing::WriteTextFile(dir / "services.json", c.services);
    DeviceRun run = Play(dir / "data", dir / "cloud", "cloud-device-a.txt",
                         "--load-store " + kScripts + "cloud-player-a.json --services " + (dir / "services.json").string());
    EXPECT_EQ(run.rc, 1) << run.log;
    EXPECT_NE(run.log.find(c.message), std::string::npos) << run.log;
  }
  fs::remove_all(root);
}

}  // namespace
}  // namespace offroad
