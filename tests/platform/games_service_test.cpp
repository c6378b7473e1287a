// The games service stand-in: sign-in, saved games in the cloud folder, the
// commit rule that survives a kill, conflicts and the services-file section.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>

#include "platform/core/crc32.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/services/games_service.h"
#include "platform/services/services.h"
#include "platform/testing/scoped_world.h"
#include "platform/testing/temp_dir.h"

namespace eng {
namespace {

namespace fs = std::filesystem;
using eng::testing::FreshDir;
using eng::testing::ReadTextFile;
using eng::testing::WriteTextFile;
using testing::ScopedWorld;


// Each helper sends one request, steps the world and returns the answer. Callbacks write to locals
// captured by reference, so the answer has to arrive within the single frame the helper runs. A
// request set to answer late or never must go to the service directly, as the services-file test
// does.
struct GamesFixture {
  // Declared first so that the world exists before the other members are initialised; the local
  // pointer below is read from the service current in that world.
  ScopedWorld w;
  fs::path dir = FreshDir("games");
  // The current instance: a test may replace it as a restart would.
  IGamesService& g() { return IGamesService::Get(); }
  // A raw pointer to the instance current at construction. Installing another service through
  // IGamesService::Set leaves it pointing at the old one, so tests that restart the service fetch
  // it again straight afterwards.
  LocalGamesService* local = LocalGamesService::Current();
  GamesFixture(bool withFolder = true) {
    if (withFolder) Services::SetDataDir(dir.string());
  }
  ~GamesFixture() { fs::remove_all(dir); }

  // The empty check before the frame pins down that answers are delivered by the world's loop and
  // not from inside the call. Open and Commit check the same; Read checks just that an answer
  // came.
  SignInStatus SignIn(bool interactive = false) {
    std::optional<SignInStatus> s;
    auto done = [&](SignInStatus x) { s = x; };
    interactive ? g().ManuallyAuthenticate(done) : g().Authenticate(done);
    EXPECT_FALSE(s.has_value());
    w.Frames(1);
    EXPECT_TRUE(s.has_value());
    return *s;
  }
  std::pair<SavedGameRequestStatus, SavedGameMetadata> Open(const std::string& name) {
    std::optional<std::pair<SavedGameRequestStatus, SavedGameMetadata>> r;
    g().OpenWithAutomaticConflictResolution(name, DataSource::ReadCacheOrNetwork,
                                          ConflictResolutionStrategy::UseLongestPlaytime,
                                          [&](SavedGameRequestStatus s, const SavedGameMetadata& m) { r = {s, m}; });
    EXPECT_FALSE(r.has_value());
    w.Frames(1);
    EXPECT_TRUE(r.has_value());
    return *r;
  }
  std::pair<SavedGameRequestStatus, std::vector<uint8_t>> Read(const SavedGameMetadata& m) {
    std::optional<std::pair<SavedGameRequestStatus, std::vector<uint8_t>>> r;
    g().ReadBinaryData(m, [&](SavedGameRequestStatus s, std::vector<uint8_t> d) { r = {s, std::move(d)}; });
    w.Frames(1);
    EXPECT_TRUE(r.has_value());
    return *r;
  }
  // The description is fixed here, and the round-trip test compares against this exact text.
  // Metadata m must come from an open that has not been committed yet, otherwise the answer is
  // BadInputError.
  std::pair<SavedGameRequestStatus, SavedGameMetadata> Commit(const SavedGameMetadata& m, double played,
                                                              std::vector<uint8_t> bytes) {
    std::optional<std::pair<SavedGameRequestStatus, SavedGameMetadata>> r;
    g().CommitUpdate(m, {played, "Saved Game at now"}, std::move(bytes),
                   [&](SavedGameRequestStatus s, const SavedGameMetadata& md) { r = {s, md}; });
    EXPECT_FALSE(r.has_value());
    w.Frames(1);
    EXPECT_TRUE(r.has_value());
    return *r;
  }
};

TEST(GamesService, SignInIsScriptedAndSavedGamesNeedIt) {
  GamesFixture f;
  EXPECT_EQ(f.Open("save").first, SavedGameRequestStatus::AuthenticationError);
  // A queued status answers one sign-in of its own kind. The two queues are separate: the silent
  // attempt takes Canceled, the first interactive one takes NetworkError, and the second
  // interactive one finds nothing queued and succeeds.
  f.local->QueueSilentSignIn(SignInStatus::Canceled);
  f.local->QueueInteractiveSignIn(SignInStatus::NetworkError);
  EXPECT_EQ(f.SignIn(), SignInStatus::Canceled);
  EXPECT_EQ(f.SignIn(true), SignInStatus::NetworkError);
  EXPECT_FALSE(f.g().IsAuthenticated());
  EXPECT_EQ(f.SignIn(true), SignInStatus::Success);
  EXPECT_TRUE(f.g().IsAuthenticated());
  EXPECT_EQ(f.local->silentSignIns(), 1);
  EXPECT_EQ(f.local->interactiveSignIns(), 2);

  std::vector<bool> results;
  f.g().IncrementAchievement("ach_upgrade", 1, [&](bool ok) { results.push_back(ok); });
  f.g().IncrementAchievement("ach_upgrade", 1, [&](bool ok) { results.push_back(ok); });
  // An increment of zero steps is refused and adds nothing, so the total checked below is 1 + 1 =
  // 2. The three answers arrive in one frame, in the order of the requests.
  f.g().IncrementAchievement("ach_upgrade", 0, [&](bool ok) { results.push_back(ok); });
  EXPECT_TRUE(results.empty());
  f.w.Frames(1);
  EXPECT_EQ(results, (std::vector<bool>{true, true, false}));
  EXPECT_EQ(f.local->achievementSteps().at("ach_upgrade"), 2);

  std::optional<SelectUIStatus> picked;
  // With no scripted choice the picker reports that the user closed it. The request itself is
  // recorded, which lets the test check the title that would have been shown.
  f.g().ShowSelectSavedGameUI({"Select saved game", 5, false, true},
                            [&](SelectUIStatus s, const SavedGameMetadata&) { picked = s; });
  f.w.Frames(1);
  EXPECT_EQ(picked, SelectUIStatus::UserClosedUI);
  ASSERT_EQ(f.local->pickerRequests().size(), 1u);
  EXPECT_EQ(f.local->pickerRequests()[0].title, "Select saved game");
}

TEST(GamesService, SavedGameRoundTripThroughTheCloudFolder) {
  GamesFixture f;
  // Age zero lets a commit remove old generations at once. The count of .bin files further down
  // relies on this, because the whole test runs within moments.
  f.local->SetPruneAge(0);
  f.SignIn();
  auto [st, m] = f.Open("mainsave");
  ASSERT_EQ(st, SavedGameRequestStatus::Success);
  EXPECT_TRUE(m.isOpen);
  EXPECT_EQ(m.totalTimePlayed, 0);
  auto [rs, empty] = f.Read(m);
  EXPECT_EQ(rs, SavedGameRequestStatus::Success);
  EXPECT_TRUE(empty.empty());  // a new saved game has no bytes

  // A failed commit leaves it open, so the retry can go through.
  f.local->QueueFailure(LocalGamesService::Op::Commit, SavedGameRequestStatus::TimeoutError);
  EXPECT_EQ(f.Commit(m, 3600.5, {1, 2, 3}).first, SavedGameRequestStatus::TimeoutError);
  auto [cs, after] = f.Commit(m, 3600.5, {1, 2, 3});
  ASSERT_EQ(cs, SavedGameRequestStatus::Success);
  EXPECT_FALSE(after.isOpen);
  EXPECT_EQ(after.totalTimePlayed, 3600.5);
  EXPECT_EQ(after.description, "Saved Game at now");
  // Exact equality works because the timestamp is taken from the world's own clock and not from
  // the machine's.
  EXPECT_EQ(after.lastModifiedTimestamp, World::Get().clock().UtcNow());
  // Committed means closed: reading needs another open.
  EXPECT_EQ(f.Read(after).first, SavedGameRequestStatus::BadInputError);
  // Two passes that overlap each hold their own open.
  auto first = f.Open("mainsave").second;
  auto second = f.Open("mainsave").second;
  ASSERT_EQ(f.Commit(first, 3600.5, {1, 2, 3}).first, SavedGameRequestStatus::Success);
  EXPECT_EQ(f.Read(second).second, (std::vector<uint8_t>{1, 2, 3}));
  // The second open outlives the commit made through the first. Both carry the same bytes and
  // played time, so the contents checked below are the same whichever of the two is kept.
  // Repeating the commit on the next line fails because this one closed the open.
  ASSERT_EQ(f.Commit(second, 3600.5, {1, 2, 3}).first, SavedGameRequestStatus::Success);
  EXPECT_EQ(f.Commit(second, 3600.5, {1, 2, 3}).first, SavedGameRequestStatus::BadInputError);

  // The bytes sit alone in the file the metadata names, exactly as committed.
  auto meta = nlohmann::json::parse(ReadTextFile(f.dir / "cloud" / "mainsave.meta.json"));
  ASSERT_TRUE(meta["data"].is_string());
  // The "data" entry is a file name relative to the cloud folder. The octal escapes spell the
  // bytes 1, 2 and 3, so the comparison also proves that no header or checksum is stored in the
  // file with them.
  EXPECT_EQ(ReadTextFile(f.dir / "cloud" / meta["data"].get<std::string>()), std::string("\1\2\3"));
  int bins = 0;
  // The comparison adds 1 for each .bin file and 0 for the metadata files. Three commits have
  // succeeded by now, yet two files of bytes remain.
  for (const auto& e : fs::directory_iterator(f.dir / "cloud")) bins += e.path().extension() == ".bin";
  EXPECT_EQ(bins, 2) << "a commit keeps the generation it replaced and prunes older ones";
  EXPECT_EQ(meta["totalTimePlayed"], 3600.5);
  EXPECT_EQ(meta["filename"], "mainsave");

  // Another run (a fresh service) reads the same folder.
  IGamesService::Set(std::make_shared<LocalGamesService>());
  f.local = LocalGamesService::Current();
  auto& g2 = IGamesService::Get();
  // The new instance starts signed out even though the folder has a saved game, so it must
  // authenticate before opening. A null callback is accepted when the answer is of no interest.
  g2.Authenticate(nullptr);
  f.w.Frames(1);
  std::optional<SavedGameMetadata> reopened;
  g2.OpenWithAutomaticConflictResolution("mainsave", DataSource::ReadNetworkOnly,
                                         ConflictResolutionStrategy::UseLongestPlaytime,
                                         [&](SavedGameRequestStatus, const SavedGameMetadata& md) { reopened = md; });
  f.w.Frames(1);
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->totalTimePlayed, 3600.5);
  EXPECT_EQ(f.local->opens().back().source, DataSource::ReadNetworkOnly);

  // Delete takes effect during the call: the folder is checked without running a frame. It removes
  // every generation along with the metadata, not just the newest bytes.
  g2.Delete(*reopened);
  EXPECT_TRUE(fs::is_empty(f.dir / "cloud"));
  EXPECT_EQ(f.local->deleted(), std::vector<std::string>{"mainsave"});
}

TEST(GamesService, ConflictKeepsTheLongestPlayedVersion) {
  struct Case {
    double original, unmerged;
    uint8_t expectByte;
  };
  // The longer played time wins from either side: 3600 against 3599 keeps the original, 3000
  // against 3600 takes the unmerged one. At 1200 each, the tie goes to the original.
  const Case cases[] = {{3600, 3599, 'o'}, {3000, 3600, 'u'}, {1200, 1200, 'o'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unmerged);
    GamesFixture f;
    f.SignIn();
    // This version claims 99999 seconds, more than either side of the conflict. It would win if it
    // were compared too, so the maximum expected below shows that the staged pair alone decides.
    f.local->PutSavedGame("save", {{'x'}, 99999, "older on disk", {}});
    f.local->StageConflict("save", {{'o'}, c.original, "original", {}}, {{'u'}, c.unmerged, "unmerged", {}});
    auto [st, m] = f.Open("save");
    ASSERT_EQ(st, SavedGameRequestStatus::Success);
    EXPECT_EQ(m.totalTimePlayed, std::max(c.original, c.unmerged));
    EXPECT_EQ(f.Read(m).second, std::vector<uint8_t>{c.expectByte});
    EXPECT_EQ(f.local->conflictsResolved(), 1);
    // Resolved once: the next open finds the winner on its own.
    EXPECT_EQ(f.Open("save").second.totalTimePlayed, std::max(c.original, c.unmerged));
    EXPECT_EQ(f.local->conflictsResolved(), 1);
  }
}

TEST(GamesService, NamesAreSanitisedIntoTheCloudFolder) {
  struct Case {
    std::string name, stem;
  };
  // Letters, digits, underscore and hyphen stay; other bytes become a percent sign and two
  // uppercase hex digits. Encoding the percent sign as well keeps names apart: "x/y" gives
  // "x%2Fy", while a literal "x%2Fy" gives "x%252Fy". The explicit length of 4 keeps the embedded
  // null byte, and the last name is three bytes in UTF-8.
  const Case cases[] = {
      {"mainsave", "mainsave"},   {"Save_1-b", "Save_1-b"},        {"../evil", "%2E%2E%2Fevil"},
      {"a/b", "a%2Fb"},           {"a_2Fb", "a_2Fb"},              {"..", "%2E%2E"},
      {"x%2Fy", "x%252Fy"},       {std::string("n\0ul", 4), "n%00ul"}, {"名", "%E5%90%8D"},
  };
  for (const Case& c : cases) EXPECT_EQ(LocalGamesService::FileStem(c.name), c.stem) << c.name;
  EXPECT_EQ(LocalGamesService::FileStem(""), "");
  // An empty stem is the sign of refusal, shared by the empty name and by one of 101 characters;
  // 100 is still accepted. Open turns that refusal into BadInputError, as the end of this test
  // shows.
  EXPECT_EQ(LocalGamesService::FileStem(std::string(101, 'a')), "");
  EXPECT_EQ(LocalGamesService::FileStem(std::string(100, 'a')), std::string(100, 'a'));

  GamesFixture f;
  f.SignIn();
  for (const char* name : {"../evil", "/etc/passwd", "a/b"}) {
    auto [st, m] = f.Open(name);
    ASSERT_EQ(st, SavedGameRequestStatus::Success) << name;
    ASSERT_EQ(f.Commit(m, 1, {9}).first, SavedGameRequestStatus::Success);
  }
  // Everything landed inside cloud/, nothing beside or above it.
  for (const auto& e : fs::directory_iterator(f.dir)) EXPECT_EQ(e.path().filename(), "cloud");
  int files = 0;
  // The walk is recursive so that a directory would be met as an entry and fail the regular-file
  // check. An unencoded "a/b" would have created one.
  for (const auto& e : fs::recursive_directory_iterator(f.dir / "cloud")) {
    EXPECT_TRUE(e.is_regular_file()) << e.path();
    ++files;
  }
  EXPECT_EQ(files, 9) << "bytes, their metadata and the saved game's metadata, three times";
  EXPECT_EQ(f.Open("").first, SavedGameRequestStatus::BadInputError);
  EXPECT_EQ(f.Open(std::string(101, 'a')).first, SavedGameRequestStatus::BadInputError);
}

TEST(GamesService, BadMetadataIsReportedAndTheBytesSurvive) {
  GamesFixture f;
  f.SignIn();
  fs::create_directories(f.dir / "cloud");
  // The metadata written next has no "data" entry, so this also covers bytes found under the plain
  // stem instead of through a name in the metadata.
  WriteTextFile(f.dir / "cloud" / "save.bin", "DATA");
  // A string where a number belongs costs just that field: it reads as 0 with a warning, and the
  // open still succeeds.
  WriteTextFile(f.dir / "cloud" / "save.meta.json", R"({"totalTimePlayed": "lots"})");
  Log::Capture cap;
  auto [st, m] = f.Open("save");
  ASSERT_EQ(st, SavedGameRequestStatus::Success);
  EXPECT_EQ(m.totalTimePlayed, 0);
  EXPECT_TRUE(cap.Contains("totalTimePlayed", LogLevel::Warning));
  auto bytes = f.Read(m).second;
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "DATA");
  // A negative played time is refused before anything is written, so the existing bytes are still
  // in place on the next line.
  EXPECT_EQ(f.Commit(m, -5, {}).first, SavedGameRequestStatus::BadInputError);
  EXPECT_EQ(ReadTextFile(f.dir / "cloud" / "save.bin"), "DATA");
}

TEST(GamesService, WithoutADataFolderSavedGamesLiveInMemory) {
  GamesFixture f(/*withFolder=*/false);
  f.SignIn();
  auto m = f.Open("save").second;
  ASSERT_EQ(f.Commit(m, 10, {4, 2}).first, SavedGameRequestStatus::Success);
  auto again = f.Open("save").second;
  EXPECT_EQ(again.totalTimePlayed, 10);
  EXPECT_EQ(f.Read(again).second, (std::vector<uint8_t>{4, 2}));
}


// A kill at any point of an upload: the next start (a fresh service on the
// same folder) finds the previous version or the new one, bytes and played
// time agreeing, and the next commit goes through and tidies the folder.
TEST(GamesService, AKillAnywhereInACommitLeavesOneWholeVersion) {
  using Step = LocalGamesService::CommitStep;
  struct Case {
    Step step;
    bool newVersion;
  };
  // Renaming the metadata is the moment a commit takes effect. In the first five steps the old
  // metadata still names the old bytes, even when the new bytes are complete under their final
  // name; after the last step the new version is the one read.
  const Case cases[] = {{Step::BytesHalfWritten, false}, {Step::BytesWritten, false}, {Step::BytesRenamed, false},
                        {Step::MetaHalfWritten, false},  {Step::MetaWritten, false},  {Step::MetaRenamed, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.step));
    GamesFixture f;
    f.SignIn();
    // The two versions differ in both length and letter, so a mixture or a truncated file cannot
    // pass for either. Their played times, 100 and 200, show whether the metadata matches the
    // bytes.
    const std::vector<uint8_t> before(300, 'a'), after(500, 'b');
    auto m = f.Open("save").second;
    ASSERT_EQ(f.Commit(m, 100, before).first, SavedGameRequestStatus::Success);
    m = f.Open("save").second;
    f.local->InterruptNextCommit(c.step);
    bool answered = false;
    f.g().CommitUpdate(m, {200.0, "later"}, after, [&](SavedGameRequestStatus, const SavedGameMetadata&) { answered = true; });
    f.w.Frames(2);
    EXPECT_FALSE(answered) << "a killed process answers nothing";

    // Replacing the service stands in for a process restart: whatever the interrupted instance
    // held in memory is gone and the new one has just the folder to go by.
    IGamesService::Set(std::make_shared<LocalGamesService>());
    f.local = LocalGamesService::Current();
    f.local->SetPruneAge(0);
    EXPECT_EQ(f.SignIn(), SignInStatus::Success);
    auto [st, reopened] = f.Open("save");
    ASSERT_EQ(st, SavedGameRequestStatus::Success);
    auto [rs, bytes] = f.Read(reopened);
    ASSERT_EQ(rs, SavedGameRequestStatus::Success);
    EXPECT_EQ(bytes, c.newVersion ? after : before);
    EXPECT_EQ(reopened.totalTimePlayed, c.newVersion ? 200 : 100);

    ASSERT_EQ(f.Commit(reopened, 300, {7}).first, SavedGameRequestStatus::Success);
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(f.dir / "cloud")) files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    // Each of the two generations has its bytes and its own copy of the metadata, making four
    // files; the fifth is the saved game's metadata, which sorts last.
    ASSERT_EQ(files.size(), 5u) << "the new generation and the one it replaced, nothing of the killed commit";
    EXPECT_EQ(files[4], "save.meta.json");
    for (const auto& name : files) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
    auto again = f.Open("save").second;
    EXPECT_EQ(f.Read(again).second, std::vector<uint8_t>{7});
  }
}

TEST(GamesService, AKillInTheFirstCommitLeavesNoSavedGame) {
  GamesFixture f;
  f.SignIn();
  auto m = f.Open("save").second;
  // The step just before the metadata is renamed. On a first commit there is no earlier metadata
  // to fall back on, so the next start sees a new saved game with no bytes and no played time, not
  // an error.
  f.local->InterruptNextCommit(LocalGamesService::CommitStep::MetaWritten);
  f.g().CommitUpdate(m, {50.0, "first"}, {1, 2}, nullptr);
  f.w.Frames(1);
  IGamesService::Set(std::make_shared<LocalGamesService>());
  f.local = LocalGamesService::Current();
  f.SignIn();
  auto [st, again] = f.Open("save");
  ASSERT_EQ(st, SavedGameRequestStatus::Success);
  EXPECT_EQ(again.totalTimePlayed, 0);
  EXPECT_TRUE(f.Read(again).second.empty());
}

// Two data folders that share one cloud folder are two devices of a player.
// A commit made from an open that another device has since overtaken keeps
// whichever version was played longer.
TEST(GamesService, DevicesSharingACloudFolderKeepTheLongestPlayedVersion) {
  GamesFixture f;
  const fs::path shared = f.dir / "shared-cloud";
  LocalGamesService::SetCloudDir(shared.string());
  f.SignIn();
  // Both opens come before either commit, so both devices start from the same version. Opening B
  // after A's commit, or the other way round, would leave nothing to resolve.
  auto deviceA = f.Open("save").second;
  auto deviceB = f.Open("save").second;
  ASSERT_EQ(f.Commit(deviceB, 900, {'B'}).first, SavedGameRequestStatus::Success);
  // Success here means that the request was settled, not that A's bytes were kept: 600 is less
  // than the 900 already committed, so B's version stays and one conflict is counted.
  ASSERT_EQ(f.Commit(deviceA, 600, {'A'}).first, SavedGameRequestStatus::Success);
  auto now = f.Open("save").second;
  EXPECT_EQ(now.totalTimePlayed, 900);
  EXPECT_EQ(f.Read(now).second, std::vector<uint8_t>{'B'});
  EXPECT_EQ(f.local->conflictsResolved(), 1);
  // Played longer than the newer version: the late commit wins.
  auto stale = f.Open("save").second;
  // The nested open comes after the stale one, and its commit moves the saved game on to 1000. The
  // stale commit then brings 1200, which is longer, and replaces it.
  ASSERT_EQ(f.Commit(f.Open("save").second, 1000, {'C'}).first, SavedGameRequestStatus::Success);
  ASSERT_EQ(f.Commit(stale, 1200, {'D'}).first, SavedGameRequestStatus::Success);
  EXPECT_EQ(f.Read(f.Open("save").second).second, std::vector<uint8_t>{'D'});
  EXPECT_TRUE(fs::exists(shared / "save.meta.json"));
  EXPECT_FALSE(fs::exists(f.dir / "cloud")) << "the data folder's own cloud folder is not used";
}

// Damage from outside (a bad disk, a truncated copy, a stray file) is
// reported as an error and kept aside; the saved game reads as its last
// whole version, and commits go on from there without overwriting it.
TEST(GamesService, ADamagedSavedGameIsKeptAsideAndTheLastWholeVersionRead) {
  enum Damage { FlippedByte, TruncatedBytes, HugeBytes, MissingBytes, TruncatedMeta, NotJsonMeta, MetaNamingAPath };
  struct Case {
    Damage damage;
    double played;  // what the damaged saved game reads as
    char byte;
  };
  // Bytes that fail: the generation before. A bad metadata over whole bytes:
  // those bytes, through their own copy of the metadata.
  const Case cases[] = {{FlippedByte, 9000, 'a'},    {TruncatedBytes, 9000, 'a'}, {HugeBytes, 9000, 'a'},
                        {MissingBytes, 9000, 'a'},   {TruncatedMeta, 10000, 'b'}, {NotJsonMeta, 10000, 'b'},
                        {MetaNamingAPath, 10000, 'b'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.damage));
    GamesFixture f;
    f.SignIn();
    // Two commits are needed so that there is a generation to fall back on: 9000 seconds of 'a',
    // then 10000 seconds of 'b'. The damage below is done to the second.
    ASSERT_EQ(f.Commit(f.Open("save").second, 9000, std::vector<uint8_t>(400, 'a')).first, SavedGameRequestStatus::Success);
    ASSERT_EQ(f.Commit(f.Open("save").second, 10000, std::vector<uint8_t>(400, 'b')).first, SavedGameRequestStatus::Success);
    const fs::path cloud = f.dir / "cloud";
    const fs::path metaFile = cloud / "save.meta.json";
    const std::string meta = ReadTextFile(metaFile);
    // The path is taken from the metadata while it is still whole; several of the cases below make
    // it unreadable or point it elsewhere.
    const fs::path bin = cloud / nlohmann::json::parse(meta)["data"].get<std::string>();
    switch (c.damage) {
      // 199 + 1 + 200 bytes keeps the length at 400, so a size check would pass and the changed
      // content itself has to be noticed.
      case FlippedByte: WriteTextFile(bin, std::string(199, 'b') + "x" + std::string(200, 'b')); break;
      case TruncatedBytes: fs::resize_file(bin, 100); break;
      case HugeBytes: fs::resize_file(bin, uintmax_t(1) << 30); break;  // sparse: refused unread
      case MissingBytes: fs::remove(bin); break;
      case TruncatedMeta: WriteTextFile(metaFile, meta.substr(0, meta.size() / 2)); break;
      case NotJsonMeta: WriteTextFile(metaFile, "\x89PNG garbage"); break;
      case MetaNamingAPath: {
        auto j = nlohmann::json::parse(meta);
        // The JSON stays valid and the other fields are unchanged, so this case rests on the name
        // being rejected because it is a path and not a plain file name.
        j["data"] = "../../etc/passwd";
        WriteTextFile(metaFile, j.dump());
        break;
      }
    }
    // Read after the damage but before the open, because the open moves damaged files aside and
    // the copy must match what was on disk at that moment.
    const std::string damagedMeta = ReadTextFile(metaFile);
    Log::Capture cap;
    auto [st, m] = f.Open("save");
    ASSERT_EQ(st, SavedGameRequestStatus::Success);
    EXPECT_TRUE(cap.Contains("is damaged", LogLevel::Error));
    EXPECT_EQ(m.totalTimePlayed, c.played);
    EXPECT_EQ(f.Read(m).second, std::vector<uint8_t>(400, uint8_t(c.byte)));

    // Kept aside: the damaged metadata as it was, and bytes that fail.
    std::vector<std::string> aside;
    for (const auto& e : fs::directory_iterator(cloud))
      if (e.path().filename().string().find(".damaged.") != std::string::npos)
        aside.push_back(fs::file_size(e.path()) < 4096 ? ReadTextFile(e.path()) : "(large)");
    EXPECT_NE(std::find(aside.begin(), aside.end(), damagedMeta), aside.end());
    if (c.damage == FlippedByte || c.damage == TruncatedBytes) EXPECT_FALSE(fs::exists(bin)) << "moved aside";

    // The next commit is a new generation above the damaged one; a later
    // open reads it cleanly and the damaged files are still there.
    ASSERT_EQ(f.Commit(m, 10500, {'c'}).first, SavedGameRequestStatus::Success);
    // Clears the errors logged by the first open, so the count below covers the second open alone.
    cap.Clear();
    auto again = f.Open("save").second;
    EXPECT_EQ(again.totalTimePlayed, 10500);
    EXPECT_EQ(f.Read(again).second, std::vector<uint8_t>{'c'});
    EXPECT_EQ(cap.Count(LogLevel::Error), 0);
    size_t stillAside = 0;
    for (const auto& e : fs::directory_iterator(cloud)) stillAside += e.path().filename().string().find(".damaged.") != std::string::npos;
    EXPECT_EQ(stillAside, aside.size());
  }
}

// A commit that replaces a version played longer (one the game could not
// read) keeps that version aside instead of pruning it; one that is too
// large for a saved game is refused.
TEST(GamesService, ACommitNeverPrunesALongerPlayedVersionAndRefusesOversizedBytes) {
  GamesFixture f;
  f.local->SetPruneAge(0);
  f.SignIn();
  // The 10000-second version is replaced by one of 300 and is therefore kept under a ".replaced."
  // name. The 300-second version gives way to a longer one of 400, so it is not kept that way, and
  // the list below holds "long" alone.
  ASSERT_EQ(f.Commit(f.Open("save").second, 10000, {'l', 'o', 'n', 'g'}).first, SavedGameRequestStatus::Success);
  ASSERT_EQ(f.Commit(f.Open("save").second, 300, {'s'}).first, SavedGameRequestStatus::Success);
  ASSERT_EQ(f.Commit(f.Open("save").second, 400, {'t'}).first, SavedGameRequestStatus::Success);
  std::vector<std::string> replaced;
  for (const auto& e : fs::directory_iterator(f.dir / "cloud"))
    if (e.path().filename().string().find(".replaced.") != std::string::npos && e.path().extension() == ".bin")
      replaced.push_back(ReadTextFile(e.path()));
  EXPECT_EQ(replaced, std::vector<std::string>{"long"});

  auto m = f.Open("save").second;
  EXPECT_EQ(f.Commit(m, 500, std::vector<uint8_t>(kMaxSavedGameBytes + 1)).first, SavedGameRequestStatus::BadInputError);
  EXPECT_EQ(f.Read(f.Open("save").second).second, std::vector<uint8_t>{'t'});
}

// Two devices committing to one cloud folder at once, one of them killed
// at a random moment in half the rounds: whatever the interleaving, the
// saved game reads whole afterwards, as one of the versions committed, and
// nothing is ever taken for damage.
TEST(GamesService, TwoDevicesCommittingAtOnceNeverLeaveABrokenSavedGame) {
  const fs::path root = FreshDir("two-writers");
  const fs::path cloud = root / "cloud";
  // A version's bytes name their writer and commit and end in their own CRC,
  // so a mix of two versions shows.
  auto payload = [](int device, int commit, size_t size) {
    std::vector<uint8_t> b(size);
    // The pattern depends on writer, commit and position and wraps at 256; device 1's first commit
    // starts at 31. The last four bytes are then overwritten with the checksum of the ones before
    // them.
    for (size_t i = 0; i < size; ++i) b[i] = uint8_t(device * 31 + commit * 7 + i);
    const uint32_t crc = Crc32(b.data(), size - 4);
    std::memcpy(b.data() + size - 4, &crc, 4);
    return b;
  };
  auto whole = [](const std::vector<uint8_t>& b) {
    // Rejecting short buffers first keeps the size minus 4 below from wrapping round to a huge
    // unsigned value.
    if (b.size() < 8) return false;
    uint32_t crc;
    std::memcpy(&crc, b.data() + b.size() - 4, 4);
    return crc == Crc32(b.data(), b.size() - 4);
  };
  // Runs in a forked child, and its return value becomes the exit code: 10 if an open failed,
  // otherwise the number of broken reads out of six, so 0 means that all went well.
  auto device = [&](int id, unsigned seed) {
    ScopedWorld w;
    LocalGamesService::SetCloudDir(cloud.string());
    auto& g = IGamesService::Get();
    g.Authenticate(nullptr);
    w.Frames(1);
    std::mt19937 rng(seed);
    int bad = 0;
    for (int i = 0; i < 6; ++i) {
      std::optional<SavedGameMetadata> open;
      g.OpenWithAutomaticConflictResolution("MainSave", DataSource::ReadCacheOrNetwork,
                                            ConflictResolutionStrategy::UseLongestPlaytime,
                                            [&](SavedGameRequestStatus s, const SavedGameMetadata& m) {
                                              if (s == SavedGameRequestStatus::Success) open = m;
                                            });
      w.Frames(1);
      if (!open) return 10;
      std::optional<std::vector<uint8_t>> read;
      g.ReadBinaryData(*open, [&](SavedGameRequestStatus, std::vector<uint8_t> d) { read = std::move(d); });
      w.Frames(1);
      // Empty bytes are accepted because a device may open the saved game before anyone has
      // committed to it.
      if (!read || (!read->empty() && !whole(*read))) ++bad;
      // The played time grows by 1 to 20 over what was opened, so when the two devices overlap
      // either of them may turn out to be the longer played.
      g.CommitUpdate(*open, {open->totalTimePlayed + 1 + rng() % 20, "at once"}, payload(id, i, 2000 + rng() % 30000),
                     nullptr);
      w.Frames(1);
    }
    return bad;
  };

  std::mt19937 rng(22);
  const auto start = std::chrono::steady_clock::now();
  int rounds = 0;
  for (; rounds < 50 && std::chrono::steady_clock::now() - start < std::chrono::seconds(50); ++rounds) {
    SCOPED_TRACE(rounds);
    pid_t pids[2];
    for (int d = 0; d < 2; ++d) {
      // Drawn in the parent before the fork, so the two children get different seeds. The fixed
      // seed of the parent's generator repeats the same choices on each run, although the
      // scheduling still varies.
      const unsigned seed = rng();
      pids[d] = ::fork();
      ASSERT_GE(pids[d], 0);
      // _exit leaves the child without running exit handlers or flushing output buffers inherited
      // from the parent, and keeps it from going on with the rest of the test.
      if (pids[d] == 0) ::_exit(device(d + 1, seed));
    }
    // Odd rounds kill one child after less than 4 ms. Neither child has been waited for yet, so
    // both process ids are still theirs even if one has already finished.
    if (rounds % 2) {
      ::usleep(rng() % 4000);
      ::kill(pids[rng() % 2], SIGKILL);
    }
    for (pid_t pid : pids) {
      int status = 0;
      ::waitpid(pid, &status, 0);
      // A child ended by the signal has no exit code and is skipped; one that finished before the
      // signal is still checked.
      if (WIFEXITED(status)) EXPECT_EQ(WEXITSTATUS(status), 0) << "a device read a broken version";
    }
    Log::Capture cap;
    LocalGamesService::SetCloudDir(cloud.string());
    const auto saved = LocalGamesService().GetSavedGame("MainSave");
    // At least one device survives each round and commits several times, so a saved game has to
    // exist even after a kill.
    ASSERT_TRUE(saved.has_value());
    EXPECT_TRUE(whole(saved->data)) << saved->data.size() << " bytes";
    EXPECT_EQ(cap.Count(LogLevel::Error), 0) << (cap.lines().empty() ? "" : cap.lines()[0].message);
    for (const auto& e : fs::directory_iterator(cloud))
      EXPECT_EQ(e.path().filename().string().find(".damaged."), std::string::npos) << e.path();
    LocalGamesService::SetCloudDir("");
    if (HasFailure()) break;
  }
  // The time limit may end the loop early on a slow machine; fewer than 10 rounds would be too few
  // to count as a test of the interleavings.
  EXPECT_GE(rounds, 10);
  fs::remove_all(root);
}

TEST(GamesService, TheServicesFileScriptsAnswers) {
  {
    GamesFixture f;
    std::string err;
    // The configured sign-in answers act as defaults, and a queued answer takes precedence: the
    // interactive sign-in fails with InternalError until Success is queued. The half-second delay
    // applies to opens alone, so the helpers that run one frame still work for sign-in and commit.
    ASSERT_TRUE(f.local->Configure(R"({"silentSignIn": "canceled", "interactiveSignIn": "error",
        "failFirst": {"commit": 2}, "read": "never", "delays": {"open": 0.5}})", &err)) << err;
    EXPECT_EQ(f.SignIn(), SignInStatus::Canceled);
    EXPECT_EQ(f.SignIn(true), SignInStatus::InternalError);
    f.local->QueueInteractiveSignIn(SignInStatus::Success);
    EXPECT_EQ(f.SignIn(true), SignInStatus::Success);
    std::optional<SavedGameMetadata> opened;
    f.g().OpenWithAutomaticConflictResolution("s", DataSource::ReadCacheOrNetwork,
                                            ConflictResolutionStrategy::UseLongestPlaytime,
                                            [&](SavedGameRequestStatus, const SavedGameMetadata& m) { opened = m; });
    // 0.4 seconds falls short of the 0.5 second delay; the further 0.2 brings the total to 0.6, by
    // which time the open has answered.
    f.w.Seconds(0.4, 0.02);
    EXPECT_FALSE(opened) << "the open answers late";
    f.w.Seconds(0.2, 0.02);
    ASSERT_TRUE(opened);
    bool read = false;
    f.g().ReadBinaryData(*opened, [&](SavedGameRequestStatus, std::vector<uint8_t>) { read = true; });
    f.w.Seconds(5, 0.1);
    EXPECT_FALSE(read) << "reads never answer";
    // "failFirst" counts down: two commits fail with an error and the third goes through. The
    // failures leave the open usable, so the same metadata serves all three.
    EXPECT_EQ(f.Commit(*opened, 1, {1}).first, SavedGameRequestStatus::InternalError);
    EXPECT_EQ(f.Commit(*opened, 1, {1}).first, SavedGameRequestStatus::InternalError);
    EXPECT_EQ(f.Commit(*opened, 1, {1}).first, SavedGameRequestStatus::Success);
  }
  struct Bad {
    const char* json;
    const char* mentions;
  };
  // In order: not an object, a sign-in answer given to a saved-game request, a wrong type, a
  // negative delay, an unknown request name, a sign-in where failures cannot be counted, and a
  // misspelt key. The message has to name the offending part.
  const Bad bad[] = {{"[]", "object"},
                     {R"({"open": "canceled"})", "open"},
                     {R"({"silentSignIn": 1})", "silentSignIn"},
                     {R"({"delay": -1})", "delay"},
                     {R"({"delays": {"jump": 1}})", "jump"},
                     {R"({"failFirst": {"silentSignIn": 1}})", "failFirst"},
                     {R"({"commmit": "error"})", "commmit"}};
  for (const Bad& b : bad) {
    GamesFixture f;
    std::string err;
    // A valid "commit" entry sits beside an unknown key. Had the valid part been applied before
    // the rejection, the commit at the end of the loop would never be answered.
    EXPECT_FALSE(f.local->Configure(R"({"commit": "never", "x": 1})", &err));
    EXPECT_FALSE(f.local->Configure(b.json, &err)) << b.json;
    EXPECT_NE(err.find(b.mentions), std::string::npos) << err;
    // Nothing of a rejected section applies.
    f.SignIn();
    auto m = f.Open("s").second;
    EXPECT_EQ(f.Commit(m, 1, {1}).first, SavedGameRequestStatus::Success) << b.json;
  }
}

}  // namespace
}  // namespace eng
