/*
 * Checks the preference stores through the IPrefStore interface, then their JSON form and the
 * static PlayerPrefs front. One parameterised suite holds the memory and SQLite stores to the same
 * behaviour. Separate cases cover what only a file can show, such as reopening, crashes, failed
 * commits, foreign files and unreadable rows. The crash cases fork a child that opens its own
 * store, and the parent opens the same path only after reaping the child, so what it reads comes
 * from disk alone. They rely on EndFrame or Save as the point where changes become durable.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

#include "platform/testing/temp_dir.h"
#include "platform/core/statics.h"
#include "platform/log/log.h"
#include "platform/store/player_prefs.h"
#include "platform/store/pref_store.h"

namespace eng {
namespace {

namespace fs = std::filesystem;
using eng::testing::FreshDir;
using eng::testing::ReadTextFile;
using eng::testing::WriteTextFile;



// --- Behaviour every backend shares ---

struct Backend {
  const char* name;
  // Receives the test's own folder. The memory factory ignores it, and the SQLite one puts
  // prefs.db inside it.
  std::function<std::unique_ptr<IPrefStore>(const fs::path& dir)> make;
};

// Tests here reach the store only through the interface, so another entry in the instantiation
// list below is enough to hold a further store to the same rules.
class StoreContract : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    dir_ = FreshDir(std::string("contract_") + GetParam().name);
    store_ = GetParam().make(dir_);
  }
  void TearDown() override {
    // The store goes first, so its file is closed before the folder is removed.
    store_.reset();
    fs::remove_all(dir_);
  }
  fs::path dir_;
  std::unique_ptr<IPrefStore> store_;
};

TEST_P(StoreContract, TypedValuesDefaultsAndWrongTypeReads) {
  IPrefStore& s = *store_;
  EXPECT_EQ(s.GetInt("missing", 7), 7);
  EXPECT_EQ(s.GetFloat("missing", 0.5f), 0.5f);
  EXPECT_EQ(s.GetString("missing", "x"), "x");
  // Asked after the three reads, so a getter that stored its default would be caught here.
  EXPECT_FALSE(s.HasKey("missing"));

  s.SetInt("Coins", 120);
  s.SetFloat("FuelLevel", 0.75f);
  s.SetString("CharacterName", "Ünal 🚙");
  struct Read {
    const char* key;
    int32_t asInt;
    float asFloat;
    const char* asString;
  } reads[] = {
      // A read with another type gives the caller's default (-1, -1.5, "d").
      {"Coins", 120, -1.5f, "d"},
      {"FuelLevel", -1, 0.75f, "d"},
      {"CharacterName", -1, -1.5f, "Ünal 🚙"},
  };
  // Every key goes through all three getters. Coins holds the int 120, so GetFloat must give -1.5
  // and not 120.0: numbers are not converted between types.
  for (const auto& r : reads) {
    SCOPED_TRACE(r.key);
    EXPECT_TRUE(s.HasKey(r.key));
    EXPECT_EQ(s.GetInt(r.key, -1), r.asInt);
    EXPECT_EQ(s.GetFloat(r.key, -1.5f), r.asFloat);
    EXPECT_EQ(s.GetString(r.key, "d"), r.asString);
  }

  // Setting another type replaces the key.
  s.SetString("Coins", "many");
  EXPECT_EQ(s.GetInt("Coins", -1), -1);
  EXPECT_EQ(s.GetString("Coins"), "many");

  // A presence flag stored as 0 still counts.
  s.SetInt("TutorialPassed", 0);
  EXPECT_TRUE(s.HasKey("TutorialPassed"));

  s.DeleteKey("FuelLevel");
  // Deleting an absent key must be harmless.
  s.DeleteKey("never-there");
  EXPECT_FALSE(s.HasKey("FuelLevel"));
  // CharacterName, Coins and TutorialPassed remain, so index 1 below is Coins, which is a string
  // by now.
  ASSERT_EQ(s.Entries().size(), 3u);
  EXPECT_EQ(s.Entries()[0].key, "CharacterName");  // sorted
  EXPECT_EQ(s.Entries()[1].type(), PrefType::String);
  s.DeleteAll();
  EXPECT_TRUE(s.Entries().empty());
  EXPECT_FALSE(s.HasKey("Coins"));
}

TEST_P(StoreContract, JsonDumpAndMergeRoundTripBitExact) {
  IPrefStore& s = *store_;
  // Values that a careless text form loses: a fraction with no exact binary form, negative zero,
  // the largest finite float, the smallest denormal, infinity and NaN.
  const float floats[] = {0.1f, -0.0f, 3.4028235e38f, 1e-45f, std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN()};
  for (size_t i = 0; i < std::size(floats); ++i) s.SetFloat("f" + std::to_string(i), floats[i]);
  s.SetInt("min", INT_MIN);
  s.SetInt("max", INT_MAX);
  s.SetString("text", "line\n\"quoted\" ü");
  std::string dump = PrefsToJson(s);

  MemoryPrefStore back;
  std::string err;
  ASSERT_TRUE(PrefsMergeJson(back, dump, &err)) << err;
  EXPECT_EQ(PrefsToJson(back), dump);
  // Bits are compared because == would hide errors both ways: -0.0f equals 0.0f, and NaN never
  // equals itself.
  for (size_t i = 0; i < std::size(floats); ++i)
    EXPECT_EQ(std::bit_cast<uint32_t>(back.GetFloat("f" + std::to_string(i))), std::bit_cast<uint32_t>(floats[i]))
        << i;
  EXPECT_EQ(back.GetInt("min"), INT_MIN);
  EXPECT_EQ(back.GetInt("max"), INT_MAX);
  EXPECT_EQ(back.GetString("text"), "line\n\"quoted\" ü");
  // The float must be printed in its short form. Widened to double first, 0.1f would appear as
  // 0.10000000149011612.
  EXPECT_NE(dump.find("\"f0\": {\n    \"type\": \"float\",\n    \"value\": 0.1\n"), std::string::npos) << dump;
}

// The backend's name also becomes the suffix of the test name, so it must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Backends, StoreContract,
                         ::testing::Values(Backend{"memory", [](const fs::path&) -> std::unique_ptr<IPrefStore> {
                                           return std::make_unique<MemoryPrefStore>();
                                         }},
                                         Backend{"sqlite", [](const fs::path& d) -> std::unique_ptr<IPrefStore> {
                                           return std::make_unique<SqlitePrefStore>((d / "prefs.db").string());
                                         }}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- JSON loading checks everything before writing anything ---

TEST(PrefsJson, BadEntriesRejectTheWholeTextAndNameTheKey) {
  // Each text has one fault, and the error must contain the given fragment. The range cases sit
  // just outside or well beyond the limits: -2147483649 is one below the smallest int32. 1e300
  // fits a double but not a float, so the error names the key, while 1e400 does not even fit a
  // double and fails as JSON.
  struct Case {
    const char* text;
    const char* mustMention;
  } cases[] = {
      {R"({"a": {"type": "int", "value": 1}, "Coins": {"type": "int", "value": 3000000000}})", "\"Coins\""},
      {R"({"a": {"type": "int", "value": 1}, "Coins": {"type": "int", "value": -2147483649}})", "32-bit"},
      {R"({"Coins": {"type": "int", "value": 1.5}})", "whole number"},
      {R"({"Coins": {"type": "int", "value": "5"}})", "\"Coins\""},
      {R"({"Fuel": {"type": "float", "value": 1e300}})", "\"Fuel\""},
      {R"({"Fuel": {"type": "float", "value": true}})", "\"Fuel\""},
      {R"({"Name": {"type": "string", "value": 5}})", "\"Name\""},
      {R"({"Name": {"type": "text", "value": "x"}})", "unknown type"},
      {R"({"Name": {"value": "x"}})", "missing \"type\""},
      {R"({"Name": {"type": "string"}})", "missing \"value\""},
      {R"({"Name": {"type": "string", "value": "x", "valeu": 1}})", "unexpected member"},
      {R"({"Name": "x"})", "\"Name\""},
      {R"([1, 2])", "one JSON object"},
      {R"({"a": {"type": "int", "value": 1})", "not valid JSON"},
      {R"({"Fuel": {"type": "float", "value": 1e400}})", "not valid JSON"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    MemoryPrefStore s;
    // The first two texts hold a valid "a" of 1 ahead of the bad entry. A loader that wrote while
    // it parsed would turn this 42 into 1.
    s.SetInt("a", 42);
    s.SetString("keep", "me");
    std::string err;
    EXPECT_FALSE(PrefsMergeJson(s, c.text, &err));
    EXPECT_NE(err.find(c.mustMention), std::string::npos) << err;
    EXPECT_EQ(s.GetInt("a"), 42);  // nothing written
    EXPECT_EQ(s.Entries().size(), 2u);
  }
}

TEST(PrefsJson, MergeKeepsOtherKeysAndReplacesTypes) {
  MemoryPrefStore s;
  s.SetInt("runs", 1);
  s.SetInt("Coins", 5);
  std::string err;
  // Coins changes from int to string, "big" sits exactly on the upper int32 limit, and "runs" is
  // not named, so it must stay.
  ASSERT_TRUE(PrefsMergeJson(s, R"({"Coins": {"type": "string", "value": "x"}, "big": {"type": "int", "value": 2147483647}})",
                             &err))
      << err;
  EXPECT_EQ(s.GetInt("runs"), 1);
  EXPECT_EQ(s.GetString("Coins"), "x");
  EXPECT_EQ(s.GetInt("big"), INT_MAX);
  // An empty object is valid input that changes nothing, and an empty store dumps to the same
  // text.
  EXPECT_TRUE(PrefsMergeJson(s, "{}", &err));
  EXPECT_EQ(PrefsToJson(MemoryPrefStore{}), "{}");
}

// --- SQLite file ---

class SqliteStore : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = FreshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    path_ = (dir_ / "prefs.db").string();
  }
  // Tests keep their stores as locals, so these are closed before this runs.
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
  std::string path_;
};

TEST_F(SqliteStore, SurvivesReopen) {
  // Pasted unescaped into an SQL statement, this key would end the literal and drop the table. It
  // has to come back as an ordinary key.
  const std::string hostileKey = "x'); DROP TABLE prefs; --";
  {
    SqlitePrefStore s(path_);
    ASSERT_TRUE(s.isOpen()) << s.error();
    s.SetInt("min", INT_MIN);
    s.SetInt("max", INT_MAX);
    s.SetFloat("tenth", 0.1f);
    s.SetFloat("negzero", -0.0f);
    s.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    s.SetString("utf8", "Пётр 日本");
    // The explicit length keeps the embedded NUL; built from the bare literal, the string would
    // stop after "a".
    s.SetString("nul", std::string("a\0b", 3));
    s.SetString("", "empty key");
    s.SetInt(hostileKey, 1);
    s.SetInt("gone", 1);
    s.SetString("retyped", "was a string");
    // Commits "gone" and the string form of "retyped", so the delete and the type change below
    // must alter rows already on disk.
    s.EndFrame();
    s.DeleteKey("gone");
    s.SetInt("retyped", 3);
    s.Save();
  }
  SqlitePrefStore s(path_);
  ASSERT_TRUE(s.isOpen()) << s.error();
  EXPECT_EQ(s.GetInt("min"), INT_MIN);
  EXPECT_EQ(s.GetInt("max"), INT_MAX);
  EXPECT_EQ(std::bit_cast<uint32_t>(s.GetFloat("tenth")), std::bit_cast<uint32_t>(0.1f));
  // The sign bit is tested because -0.0f == 0.0f, and the positive default makes a missing key
  // fail too.
  EXPECT_TRUE(std::signbit(s.GetFloat("negzero", 1.f)));
  EXPECT_TRUE(std::isnan(s.GetFloat("nan")));
  EXPECT_EQ(s.GetString("utf8"), "Пётр 日本");
  EXPECT_EQ(s.GetString("nul"), std::string("a\0b", 3));
  EXPECT_EQ(s.GetString(""), "empty key");
  EXPECT_EQ(s.GetInt(hostileKey), 1);
  EXPECT_FALSE(s.HasKey("gone"));
  EXPECT_EQ(s.GetInt("retyped"), 3);
  EXPECT_EQ(s.GetString("retyped", "default"), "default");

  s.DeleteAll();
  s.EndFrame();
  // A second store opens the file while s is still open, so EndFrame alone must have committed the
  // deletion.
  EXPECT_TRUE(SqlitePrefStore(path_).Entries().empty());
}

// Runs body in a child process; body ends it with Crash(), inside the
// scope of its store, so no destructor runs.
[[noreturn]] void Crash() { _exit(0); }
template <class F>
void InChildThatCrashes(F body) {
  // No store may be open in the parent at this point, since an SQLite connection must not be
  // carried across a fork.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    body();
    // Leaving by _exit also keeps the child from returning into gtest and running the remaining
    // tests.
    _exit(3);  // body did not crash as it should
  }
  int status = 0;
  // Once the child is reaped its file locks are gone, so the caller can open the same path.
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(SqliteStore, AFrameNotYetCommittedIsLostWholeOnACrash) {
  InChildThatCrashes([&] {
    SqlitePrefStore s(path_);
    s.SetInt("frame1", 1);
    s.SetString("name", "first");
    s.EndFrame();
    // The open frame adds a key, overwrites one and deletes one. All three changes must vanish
    // together, leaving the state of the first EndFrame.
    s.SetInt("frame2", 2);
    s.SetString("name", "second");
    s.DeleteKey("frame1");
    Crash();
  });
  SqlitePrefStore s(path_);
  ASSERT_TRUE(s.isOpen()) << s.error();
  EXPECT_EQ(s.GetInt("frame1"), 1);
  EXPECT_EQ(s.GetString("name"), "first");
  EXPECT_FALSE(s.HasKey("frame2"));
}

TEST_F(SqliteStore, KilledMidRunKeepsEveryCompletedFrame) {
  // The pipe carries the number of each finished frame from the child to the parent.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(fds[0]);
    SqlitePrefStore s(path_);
    for (int32_t frame = 0;; ++frame) {
      // Twenty keys plus lastFrame go into one frame, so a partly written frame would show as a
      // missing or stale key.
      for (int k = 0; k < 20; ++k) s.SetInt("f" + std::to_string(frame) + "_" + std::to_string(k), frame);
      s.SetInt("lastFrame", frame);
      s.EndFrame();
      // Sent only after EndFrame, so any number the parent reads belongs to a completed frame.
      if (write(fds[1], &frame, sizeof frame) != sizeof frame) _exit(1);
    }
  }
  // Without this the parent would hold a write end itself, and read would block forever if the
  // child died early.
  close(fds[1]);
  int32_t reported = -1, f;
  while (reported < 30 && read(fds[0], &f, sizeof f) == sizeof f) reported = f;
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  close(fds[0]);
  // Confirms that the kill ended the child, not its own _exit after a failed write.
  ASSERT_TRUE(WIFSIGNALED(status));

  SqlitePrefStore s(path_);
  ASSERT_TRUE(s.isOpen()) << s.error();
  int32_t last = s.GetInt("lastFrame", -1);
  // The child may run ahead of the reader. If the parent stopped at 30 and the child had committed
  // 34, last is 34, frames 0 to 34 must be whole and f35_0 must be absent.
  EXPECT_GE(last, reported);
  for (int32_t frame = 0; frame <= last; ++frame)
    for (int k = 0; k < 20; ++k)
      ASSERT_EQ(s.GetInt("f" + std::to_string(frame) + "_" + std::to_string(k), -1), frame) << frame << "/" << k;
  // Nothing of a frame after the last committed one.
  EXPECT_FALSE(s.HasKey("f" + std::to_string(last + 1) + "_0"));
}

// A full disk, as the process sees it: writes past a size limit fail.
TEST_F(SqliteStore, AFailedCommitIsReportedAndKeepsItsChangesPending) {
  {
    // This store is closed before the fork and leaves a committed value of 1 to compare with.
    SqlitePrefStore s(path_);
    s.SetInt("kept", 1);
    ASSERT_TRUE(s.Save());
  }
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // By default this signal kills the process. Ignored, it lets the oversized write fail with an
    // error that the store can report.
    signal(SIGXFSZ, SIG_IGN);
    // 64 KiB leaves room for the small database but not for the 256 KiB string below. Set in the
    // child, the limit does not touch the test process.
    rlimit lim{64 * 1024, 64 * 1024};
    setrlimit(RLIMIT_FSIZE, &lim);
    SqlitePrefStore s(path_);
    // A gtest failure in the child would not reach the parent's results, so each check has its own
    // exit code.
    if (!s.isOpen()) _exit(10);
    s.SetInt("kept", 2);
    s.SetString("big", std::string(256 * 1024, 'x'));
    if (s.EndFrame()) _exit(11);  // the commit must fail
    if (s.commitError().empty() || s.failedCommits() != 1) _exit(12);
    if (s.GetInt("kept") != 2 || !s.HasKey("big")) _exit(13);  // the run goes on with its values
    auto stored = s.StoredEntries();
    // StoredEntries must show the last committed state, "kept" as 1, while GetInt above already
    // gives the pending 2.
    if (stored.size() != 1 || stored[0].key != "kept" || std::get<int32_t>(stored[0].value) != 1) _exit(14);
    // With the large value gone, the pending change to "kept" fits under the limit and the next
    // commit can succeed.
    s.DeleteKey("big");
    if (!s.EndFrame() || !s.commitError().empty()) _exit(15);  // pending changes go with the next commit
    if (SqlitePrefStore(path_).GetInt("kept") != 2) _exit(16);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's check that failed";
  SqlitePrefStore s(path_);
  EXPECT_EQ(s.GetInt("kept"), 2);
  EXPECT_FALSE(s.HasKey("big"));
}

TEST_F(SqliteStore, AFileThatIsNotADatabaseIsLeftAloneAndMemoryTakesOver) {
  const std::string junk = "this is not an SQLite file, but someone's data\n";
  { std::ofstream(path_, std::ios::binary) << junk; }
  // Capturing starts before the store is built, because the error is logged while it opens.
  Log::Capture log;
  SqlitePrefStore s(path_);
  EXPECT_FALSE(s.isOpen());
  EXPECT_FALSE(s.error().empty());
  EXPECT_TRUE(log.Contains(path_, LogLevel::Error));
  // With no database open, these calls must still work from memory and must not write over the
  // file.
  s.SetInt("a", 1);
  s.EndFrame();
  s.Save();
  EXPECT_EQ(s.GetInt("a"), 1);
  EXPECT_EQ(ReadTextFile(path_), junk);

  // A folder that cannot be made.
  { std::ofstream(dir_ / "blocker") << "x"; }
  // "blocker" is a regular file, so no folder can exist beneath it and opening has to fail.
  SqlitePrefStore t((dir_ / "blocker" / "prefs.db").string());
  EXPECT_FALSE(t.isOpen());
  t.SetString("k", "v");
  EXPECT_EQ(t.GetString("k"), "v");
}

TEST_F(SqliteStore, BadRowsAreSkippedWithAMessageAndKeptOnDisk) {
  {
    SqlitePrefStore s(path_);
    s.SetInt("good", 5);
    s.Save();
  }
  // Raw SQLite plants three rows: an int beyond 32 bits, an unknown type name, and a float whose
  // value is text.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "INSERT INTO prefs VALUES ('huge', 'int', 5000000000);"
                         "INSERT INTO prefs VALUES ('odd', 'blob', 1);"
                         "INSERT INTO prefs VALUES ('wrongkind', 'float', 'abc');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);

  Log::Capture log;
  {
    SqlitePrefStore s(path_);
    ASSERT_TRUE(s.isOpen());
    EXPECT_EQ(s.GetInt("good"), 5);
    EXPECT_FALSE(s.HasKey("huge"));
    EXPECT_FALSE(s.HasKey("odd"));
    EXPECT_FALSE(s.HasKey("wrongkind"));
    EXPECT_TRUE(log.Contains("'huge'", LogLevel::Warning));
    EXPECT_TRUE(log.Contains("'odd'", LogLevel::Warning));
    EXPECT_TRUE(log.Contains("'wrongkind'", LogLevel::Warning));
    EXPECT_EQ(s.UnreadableKeys(), (std::vector<std::string>{"huge", "odd", "wrongkind"}));
    // A real commit follows, to show that saving does not drop the rows that could not be read.
    s.SetInt("other", 1);
    s.Save();
  }
  ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* q = nullptr;
  sqlite3_prepare_v2(db, "SELECT count(*) FROM prefs", -1, &q, nullptr);
  ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
  // good, huge, odd, wrongkind and other make five.
  EXPECT_EQ(sqlite3_column_int(q, 0), 5);
  sqlite3_finalize(q);
  sqlite3_close(db);
}

// --- Facade ---

TEST(PlayerPrefs, FacadeOverTheBackendAndResetBetweenTests) {
  // No backend has been set here, so the facade must work with its default one.
  PlayerPrefs::SetInt("Coins", 3);
  EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 3);
  EXPECT_EQ(PlayerPrefs::GetFloat("Coins", 2.f), 2.f);
  ResetAllStatics();
  EXPECT_FALSE(PlayerPrefs::HasKey("Coins"));

  fs::path d = FreshDir("facade");
  std::string path = (d / "prefs.db").string();
  PlayerPrefs::SetBackend(std::make_unique<SqlitePrefStore>(path));
  PlayerPrefs::SetString("CharacterName", "Rusty");
  // The next store is constructed as an argument, while the old one is still installed. This
  // commit is what lets it see the key.
  PlayerPrefs::EndFrame();
  // Replacing the backend closes the old one; a new one on the same file sees the key.
  PlayerPrefs::SetBackend(std::make_unique<SqlitePrefStore>(path));
  EXPECT_EQ(PlayerPrefs::GetString("CharacterName"), "Rusty");
  PlayerPrefs::DeleteAll();
  PlayerPrefs::Save();
  // Passing null lets go of the SQLite store before its folder is removed, and later calls must
  // still work.
  PlayerPrefs::SetBackend(nullptr);
  EXPECT_FALSE(PlayerPrefs::HasKey("CharacterName"));
  fs::remove_all(d);
}

}  // namespace
}  // namespace eng
