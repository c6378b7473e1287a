// The synchronisation manager against a scripted games service: sign-in, the
// start-up winner, the version gate, uploads and their retries, the poll, the
// status panel, and the developer tools.
#include <gtest/gtest.h>

#include "cloud/load_byte_so.h"
#include "cloud_fixture.h"
#include "platform/log/log.h"
#include "platform/services/analytics.h"
#include "platform/ui/graphic.h"
#include "services/ads_manager.h"
#include "shell/main_game_manager.h"
#include "shell/main_menu.h"
#include "shell/my_real_time_played.h"

namespace offroad {
namespace {
using namespace eng;
using testing::CloudRecord;
using testing::kSave;
using testing::LocalPlayer;
using testing::SyncWorld;
using Op = LocalGamesService::Op;

// Runs the manager in the tiny scene against a games service whose answers, delays and failures
// each test scripts first. A test fills the local store and perhaps the cloud, loads the scene,
// lets frames pass until the sync is idle, and then reads the results: calls the service counted,
// the cloud's record, the store, the panel text and whether the scene was reloaded. The script
// must be in place before Load, because the first sign-in and pass start with the scene. Later
// passes are triggered by setting needSync, which the manager polls. StatusText and CloudNow turn
// the panel and the cloud into values that can be compared.
std::string StatusText() {
  GameObject* panel = GameObject::Find("SyncStatus");
  if (!panel) return "<hidden>";
  Transform* t = panel->transform()->Find("SynchronizationStatus");
  return t ? t->gameObject()->GetComponent<Text>()->text : "<none>";
}

// Without a saved game this gives a default record, so a check on its fields fails plainly and no
// empty optional is read.
GameSaveStruct CloudNow(SyncWorld& w) {
  auto v = w.games->GetSavedGame(kSave);
  return v ? Serialization::deserialization(v->data) : GameSaveStruct{};
}

TEST(SyncSignIn, AnswersAndTheFlagThatSurvivesRestarts) {
  struct Case {
    const char* name;
    bool refusedBefore;
    SignInStatus silent;
    SignInStatus interactive;
    // The flag the store should hold afterwards, then how often the service was asked silently and
    // with a prompt.
    int refusedAfter, silentCalls, interactiveCalls;
    bool authenticated;
  };
  const Case cases[] = {
      {"success", false, SignInStatus::Success, SignInStatus::Success, 0, 1, 0, true},
      {"canceled", false, SignInStatus::Canceled, SignInStatus::Success, 1, 1, 0, false},
      {"error, then the prompt works", false, SignInStatus::NetworkError, SignInStatus::Success, 0, 1, 1, true},
      // An offline player is prompted once, not for ever.
      {"error, and the prompt fails too", false, SignInStatus::NetworkError, SignInStatus::NetworkError, 0, 1, 1, false},
      {"refused on an earlier start", true, SignInStatus::Success, SignInStatus::Success, 1, 0, 0, false},
  };
  // Each case builds a fresh world, so the counters and the refusal flag start anew.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SyncWorld w("signin");
    LocalPlayer(10);
    if (c.refusedBefore) PlayerPrefs::SetInt("RefusedAuthentication", 1);
    w.games->SetSignInAnswer(false, c.silent);
    w.games->SetSignInAnswer(true, c.interactive);
    w.Load();
    // A single frame is enough when an earlier refusal is stored, because no service call has to
    // be awaited. The other cases are given the 300 frames below.
    w.Frames(1);
    if (c.refusedBefore) EXPECT_EQ(w.finished, 1) << "released at once";
    // Long enough for a repeated prompt or a second raise of the event to show in the counts.
    w.Frames(300);
    EXPECT_EQ(w.finished, 1);
    EXPECT_EQ(PlayerPrefs::GetInt("RefusedAuthentication"), c.refusedAfter);
    EXPECT_EQ(w.games->silentSignIns(), c.silentCalls);
    EXPECT_EQ(w.games->interactiveSignIns(), c.interactiveCalls);
    EXPECT_EQ(w.sync().authenticated, c.authenticated);
    // A saved game is opened only after a successful sign-in, by prompt or silently.
    EXPECT_EQ(w.games->opens().size(), c.authenticated ? 1u : 0u);
  }
}

TEST(SyncSignIn, TheSettingsButtonSignsInAfterARefusal) {
  SyncWorld w("manual");
  LocalPlayer(10);
  // The stored refusal stops the automatic sign-in, so the calls and the commit that follow come
  // from the button.
  PlayerPrefs::SetInt("RefusedAuthentication", 1);
  w.Load();
  w.Frames(5);
  EXPECT_EQ(w.games->silentSignIns(), 0);
  w.sync().ManualAuthentication();
  ASSERT_TRUE(w.Until([&] { return w.games->commitCount() == 1; })) << "signing in runs a pass";
  EXPECT_EQ(PlayerPrefs::GetInt("RefusedAuthentication"), 0);
  // The refusal had already released the start screen, so the pass after the manual sign-in does
  // not raise the event again.
  EXPECT_EQ(w.finished, 1);
}

// Who wins at start-up, and the first sync ends exactly once on every path.
TEST(SyncStart, TheSideWithMorePlayedSecondsWins) {
  // Garbage is a saved game that exists and has played seconds but whose bytes do not decode.
  enum class Cloud { Record, None, Garbage };
  struct Case {
    const char* name;
    Cloud cloud;
    double cloudSeconds;
    int localSeconds;
    bool restored, uploaded;
  };
  const Case cases[] = {
      {"cloud one second ahead", Cloud::Record, 3600, 3599, true, false},
      {"equal", Cloud::Record, 3600, 3600, false, true},
      {"cloud behind", Cloud::Record, 3000, 3600, false, true},
      {"no saved game yet", Cloud::None, 0, 0, false, true},
      {"cloud ahead but undecodable: kept aside, and backups go on", Cloud::Garbage, 3600, 10, false, true},
      {"cloud behind and undecodable", Cloud::Garbage, 5, 10, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cloud lives in a folder here, so the test can look for the file that is kept aside when
    // an unreadable record is replaced.
    SyncWorld w("winner", /*cloudFolder=*/true);
    LocalPlayer(c.localSeconds, 100);
    if (c.cloud == Cloud::Record) w.PutCloud(CloudRecord(9000), c.cloudSeconds);
    if (c.cloud == Cloud::Garbage) w.PutCloud(std::vector<uint8_t>{1, 2, 3, 4}, c.cloudSeconds);
    const std::string before = PrefsToJson(PlayerPrefs::Backend());
    w.Load();
    ASSERT_TRUE(w.UntilIdle());
    // A requested scene reload gets a moment to happen before the marker is checked.
    w.Frames(2);
    EXPECT_EQ(w.finished, 1);
    EXPECT_EQ(w.Reloaded(), c.restored) << "a cloud win reloads scene 0";
    if (c.restored) {
      EXPECT_EQ(PlayerPrefs::GetInt("PlayerCoinsAmount"), 9000);
      EXPECT_EQ(PlayerPrefs::GetString("CharacterName"), "Other");
      EXPECT_EQ(PlayerPrefs::GetInt("TotalTimePlayed"), 3600) << "the clock adopts the cloud's seconds";
      // The clock object must agree with the store, or its next save would put the old total back.
      EXPECT_EQ(MyRealTimePlayed::obj->myRealtime, 3600);
    } else {
      EXPECT_EQ(PlayerPrefs::GetInt("PlayerCoinsAmount"), 100);
    }
    // A restore must not be followed by an upload. When the local side wins, exactly one commit
    // goes out.
    EXPECT_EQ(w.games->commitCount(), c.uploaded ? 1 : 0);
    if (c.uploaded) {
      auto v = w.games->GetSavedGame(kSave);
      ASSERT_TRUE(v);
      EXPECT_EQ(v->totalTimePlayed, c.localSeconds);
      // Searching backwards from position 0 can only match at the start, so this tests the prefix
      // and leaves the rest of the text open.
      EXPECT_EQ(v->description.rfind("Saved Game at ", 0), 0u) << v->description;
      EXPECT_EQ(CloudNow(w).coins, 100);
      EXPECT_EQ(CloudNow(w).versionCode, testing::kVersion);
    }
    // Only an unreadable record with more seconds than the device is checked here: 3600 against
    // 10. The file must hold the same four bytes that were uploaded.
    if (c.cloud == Cloud::Garbage && c.cloudSeconds > c.localSeconds) {
      bool keptAside = false;
      for (const auto& e : std::filesystem::directory_iterator(w.dir / "data" / "cloud"))
        keptAside |= e.path().filename().string().find(".replaced.") != std::string::npos &&
                     eng::testing::ReadTextFile(e.path()) == "\1\2\3\4";
      EXPECT_TRUE(keptAside) << "the record it could not read is kept aside";
    }
    if (!c.restored && !c.uploaded) {
      std::string after = PrefsToJson(PlayerPrefs::Backend());
      EXPECT_EQ(PlayerPrefs::GetInt("PlayerCoinsAmount"), 100) << "nothing restored";
      EXPECT_EQ(w.games->GetSavedGame(kSave)->data, (std::vector<uint8_t>{1, 2, 3, 4})) << "nothing uploaded";
    }
  }
}

TEST(SyncStart, AnOpenThatFailsEndsTheFirstSyncAndTheNextChangeTriesAgain) {
  SyncWorld w("openfail");
  LocalPlayer(100);
  // A queued failure is used up by one call, so the first open fails and the next one succeeds
  // without further setup.
  w.games->QueueFailure(Op::Open, SavedGameRequestStatus::TimeoutError);
  w.Load();
  ASSERT_TRUE(w.UntilIdle());
  EXPECT_EQ(w.finished, 1);
  EXPECT_EQ(w.games->commitCount(), 0) << "no retry of its own";
  EXPECT_EQ(StatusText(), "<hidden>") << "and no status";
  // Setting the flag is how the game reports a change. The manager's poll picks it up and starts a
  // pass.
  w.sync().needSync = true;
  ASSERT_TRUE(w.Until([&] { return w.games->commitCount() == 1; }));
  EXPECT_EQ(w.finished, 1) << "later passes never raise it again";
}

TEST(SyncStart, NothingGoesUpBeforeTheTutorialAndEarlyChangesAreDropped) {
  SyncWorld w("tutorial");
  // The tutorial key is deliberately missing. Other progress and played seconds alone must not
  // allow an upload.
  PlayerPrefs::SetInt("GasStationPassed", 1);
  PlayerPrefs::SetInt("TotalTimePlayed", 50);
  w.Load();
  ASSERT_TRUE(w.UntilIdle());
  EXPECT_EQ(w.finished, 1);
  EXPECT_TRUE(PlayerPrefs::HasKey("FirstOpen"));
  EXPECT_EQ(w.games->commitCount(), 0);
  // The first pass may already have opened the saved game, so later opens are compared with this
  // count and not with zero.
  const size_t opens = w.games->opens().size();
  w.sync().needSync = true;
  // Two frames always include one poll, whichever of the two frames it falls on.
  w.Frames(2);
  EXPECT_FALSE(w.sync().needSync) << "the poll clears it every second frame";
  w.Frames(5);
  EXPECT_EQ(w.games->opens().size(), opens) << "dropped before the tutorial";
  PlayerPrefs::SetInt("TutorialPassed", 1);
  // The earlier change was dropped and not queued, so a new one has to be reported once the
  // tutorial is done.
  w.sync().needSync = true;
  ASSERT_TRUE(w.Until([&] { return w.games->commitCount() == 1; }));
}

TEST(SyncStart, NotSignedInAChangeIsClearedWithoutEffect) {
  SyncWorld w("signedout");
  LocalPlayer(10);
  // Cancelling ends the sign-in without a prompt, which leaves the manager running but not
  // authenticated.
  w.games->SetSignInAnswer(false, SignInStatus::Canceled);
  w.Load();
  w.Frames(3);
  w.sync().needSync = true;
  w.Frames(2);
  EXPECT_FALSE(w.sync().needSync);
  w.Frames(5);
  EXPECT_TRUE(w.games->opens().empty());
}

TEST(SyncStart, ANewerBuildsRecordSendsTheStartScreenToTheUpdateMessage) {
  SyncWorld w("version");
  LocalPlayer(9000);  // far ahead: the gate comes before the winner
  w.PutCloud(CloudRecord(1, testing::kVersion + 1), 100);
  // Set beforehand so that the false found below can only come from the version gate.
  MainGameManager::gameWasStarted = true;
  w.Load();
  ASSERT_TRUE(w.UntilIdle());
  w.Frames(2);
  EXPECT_EQ(w.finished, 1);
  EXPECT_TRUE(MainMenu::needUpdateGame);
  EXPECT_FALSE(MainGameManager::gameWasStarted);
  EXPECT_TRUE(w.Reloaded()) << "\"Game\" is loaded again";
  EXPECT_EQ(w.games->commitCount(), 0);
  // The cloud's 100 seconds are intact. An upload from this device would have written 9000 or
  // more.
  EXPECT_EQ(w.games->GetSavedGame(kSave)->totalTimePlayed, 100);
  // The sync stays stopped: this build uploads nothing over the newer record.
  w.sync().needSync = true;
  w.Frames(20);
  EXPECT_EQ(w.games->commitCount(), 0);
  EXPECT_EQ(PlayerPrefs::GetInt("PlayerCoinsAmount"), 100);
}

// A store whose rows for some keys could not be read, as the store reports
// them (the rows stay on disk untouched).
struct StoreWithUnreadableRows : eng::MemoryPrefStore {
  // Names the keys to report as unreadable. It does not change what a read returns, so the test
  // also deletes the coins key to make it read as missing.
  std::vector<std::string> unreadable;
  std::vector<std::string> UnreadableKeys() const override { return unreadable; }
};

// A row the store cannot read is not uploaded as its default: the record
// takes the cloud's value for it, or, without a cloud record to take it from
// (or for a per-car key), nothing goes up.
TEST(SyncUpload, AKeyTheStoreCannotReadTakesTheCloudsValueOrWaits) {
  struct Case {
    const char* name;
    std::vector<std::string> unreadable;
    bool cloudRecord, uploaded;
  };
  const Case cases[] = {
      {"coins, gems and name unreadable, the cloud holds them", {"PlayerCoinsAmount", "PlayerGemsAmount", "CharacterName"}, true, true},
      {"coins unreadable, no cloud record", {"PlayerCoinsAmount"}, false, false},
      {"a car's purchase unreadable", {"PurchasedCar1"}, true, false},
      {"a key outside the record", {"MusicVolume"}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SyncWorld w("unreadable");
    // The backend is swapped before LocalPlayer, whose writes go to whichever store is current,
    // and before the scene loads and reads from it.
    auto store = std::make_unique<StoreWithUnreadableRows>();
    store->unreadable = c.unreadable;
    eng::PlayerPrefs::SetBackend(std::move(store));
    // 5000 local seconds beat the cloud's 100, so each case heads for an upload and only the
    // unreadable keys decide whether it happens.
    LocalPlayer(5000, 0);
    eng::PlayerPrefs::DeleteKey("PlayerCoinsAmount");  // what the unreadable row reads as
    GameSaveStruct cloud = CloudRecord(11000);
    // Differs from the 7 that CloudRecord sets, so a gems value of 40 in the upload can only come
    // from this record.
    cloud.gems = 40;
    if (c.cloudRecord) w.PutCloud(cloud, 100);
    // Capturing starts before the load, since the error is logged during the first pass.
    eng::Log::Capture cap;
    w.Load();
    ASSERT_TRUE(w.UntilIdle());
    w.Frames(2);
    EXPECT_EQ(w.games->commitCount(), c.uploaded ? 1 : 0);
    // Only the first case lists three keys, so the size is enough to pick it.
    if (c.uploaded && c.unreadable.size() == 3) {
      const GameSaveStruct up = CloudNow(w);
      EXPECT_EQ(up.coins, 11000);
      EXPECT_EQ(up.gems, 40);
      EXPECT_EQ(up.characterName, std::optional<std::string>("Other"));
      // The cloud record has level 4 while this device has no level stored, so 0 shows that the
      // cloud fills in only the unreadable keys.
      EXPECT_EQ(up.playerLevel, 0) << "readable keys are this device's";
    }
    if (!c.uploaded) EXPECT_TRUE(cap.Contains("the store cannot read", eng::LogLevel::Error));
  }
}

TEST(SyncUpload, RetriesFiveTimesThenReportsTheFailureAndWaitsLonger) {
  struct Case {
    // The number of commits that fail in a row, and how many the manager then makes in total.
    int failures, commits;
    bool saved;
  };
  // One attempt plus five retries makes six commits at most. With five failures the sixth commit
  // succeeds; with six the retries are used up and nothing is saved.
  const Case cases[] = {{0, 1, true}, {3, 4, true}, {5, 6, true}, {6, 6, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failures);
    SyncWorld w("retries");
    LocalPlayer(100);
    for (int i = 0; i < c.failures; ++i) w.games->QueueFailure(Op::Commit, SavedGameRequestStatus::TimeoutError);
    w.Load();
    ASSERT_TRUE(w.UntilIdle());
    EXPECT_EQ(w.games->commitCount(), c.commits);
    EXPECT_EQ(w.games->GetSavedGame(kSave).has_value(), c.saved);
    EXPECT_EQ(w.sync().needSync, !c.saved) << "a change that never reached the cloud stays marked";
    // The panel lags behind the pass: the upload is already decided, but "saving" stays up for a
    // while before the result replaces it.
    EXPECT_EQ(StatusText(), "sync_status_saving");
    ASSERT_TRUE(w.Until([] { return StatusText() != "sync_status_saving"; }));
    EXPECT_EQ(StatusText(), c.saved ? "sync_status_saved" : "sync_status_failed");
  }
}

TEST(SyncUpload, AfterAFailedUploadTheNextWaitsAGrowingDelay) {
  SyncWorld w("backoff");
  LocalPlayer(100);
  // Unlike a queued failure, this answer holds for every commit until it is changed, so all six
  // attempts of a pass fail.
  w.games->SetAnswer(Op::Commit, LocalGamesService::Answer::Fail);
  w.Load();
  ASSERT_TRUE(w.UntilIdle());
  EXPECT_EQ(w.games->commitCount(), 6);
  // The manager gives a point in time, so subtracting the current time leaves the wait that
  // remains.
  const double first = w.sync().UploadRetryNotBefore() - World::Get().clock().Now();
  EXPECT_NEAR(first, SynchronizationManager::kFirstUploadBackoff, 0.1);
  // Stops one second short of the allowed time. The change is still marked, yet no commit may have
  // been made. The two seconds after that cross the limit.
  w.sw.Seconds(first - 1, 0.1);
  EXPECT_EQ(w.games->commitCount(), 6) << "no pass every poll while the service is down";
  EXPECT_TRUE(w.sync().needSync);
  w.sw.Seconds(2, 0.1);
  ASSERT_TRUE(w.UntilIdle());
  // The second pass spends its own six attempts, and its failure doubles the wait.
  EXPECT_EQ(w.games->commitCount(), 12);
  const double second = w.sync().UploadRetryNotBefore() - World::Get().clock().Now();
  // The tolerance is wider than for the first wait, because the second pass ran at some moment
  // within the two seconds above.
  EXPECT_NEAR(second, 2 * SynchronizationManager::kFirstUploadBackoff, 2);
  // The service is back: the next attempt goes through and the delay resets.
  w.games->SetAnswer(Op::Commit, LocalGamesService::Answer::Normal);
  w.sw.Seconds(second + 1, 0.1);
  ASSERT_TRUE(w.UntilIdle());
  EXPECT_EQ(w.games->commitCount(), 13);
  EXPECT_FALSE(w.sync().needSync);
  // Zero means that no wait is pending, so the next change can go up at once.
  EXPECT_EQ(w.sync().UploadRetryNotBefore(), 0);
}

TEST(SyncPasses, AChangeDuringAPassRunsExactlyOneMorePassAfterIt) {
  SyncWorld w("overlap");
  LocalPlayer(100);
  // Half a second for each service call keeps a pass open long enough for changes to arrive while
  // it runs.
  w.games->SetLatency(0.5);
  w.Load();
  ASSERT_TRUE(w.UntilIdle());
  ASSERT_EQ(w.games->opens().size(), 1u);
  w.sync().needSync = true;
  ASSERT_TRUE(w.Until([&] { return w.sync().PassRunning(); }));
  for (int i = 0; i < 10; ++i) {
    // Coins run from 200 to 209. Which of these values the running pass uploads does not matter,
    // but the last one must be in the cloud at the end.
    PlayerPrefs::SetInt("PlayerCoinsAmount", 200 + i);
    w.sync().needSync = true;  // changes keep coming while the pass waits
    w.Frames(3);
  }
  // The first open is from the start and the second from the running pass. Ten changes during that
  // pass have added none.
  EXPECT_EQ(w.games->opens().size(), 2u) << "no second pass while one waits";
  ASSERT_TRUE(w.UntilIdle());
  ASSERT_TRUE(w.Until([&] { return w.games->opens().size() == 3u; }));
  ASSERT_TRUE(w.UntilIdle());
  // Extra frames after the third pass, so that a fourth one would be caught.
  w.Frames(10);
  EXPECT_EQ(w.games->opens().size(), 3u) << "exactly one more";
  EXPECT_EQ(CloudNow(w).coins, 209) << "the last change reached the cloud";
}

TEST(SyncStart, TheStartScreenIsReleasedAfterTenSecondsOfSilence) {
  SyncWorld w("silence");
  LocalPlayer(10);
  // The service never answers, so neither success nor failure can end the first sync and only the
  // time limit is left.
  w.games->SetAnswer(Op::SilentSignIn, LocalGamesService::Answer::Never);
  w.Load();
  Time::timeScale = 0;  // real time, whatever the game does
  // 9.9 seconds and then 0.2 more put the ten second limit between the two checks, so it can fire
  // neither early nor late.
  w.sw.Seconds(9.9, 0.1);
  EXPECT_EQ(w.finished, 0);
  w.sw.Seconds(0.2, 0.1);
  EXPECT_EQ(w.finished, 1);
}

TEST(SyncStart, AnAnswerAfterTheWaitIsStillHandled) {
  SyncWorld w("late");
  LocalPlayer(10);
  w.PutCloud(CloudRecord(9000), 3600);
  // The open answers after 12 seconds, two seconds after the start screen has been released.
  w.games->SetLatency(Op::Open, 12);
  w.Load();
  w.sw.Seconds(10.1, 0.1);
  EXPECT_EQ(w.finished, 1);
  EXPECT_FALSE(w.Reloaded());
  // 13.1 seconds have passed in total, beyond the 12 the open needs, with a little left for the
  // read and the reload.
  w.sw.Seconds(3, 0.1);
  EXPECT_TRUE(w.Reloaded()) << "the late cloud win restores as it would have";
  EXPECT_EQ(PlayerPrefs::GetInt("PlayerCoinsAmount"), 9000);
  EXPECT_EQ(w.finished, 1);
}

TEST(SyncStart, APassWithoutAnAnswerIsGivenUpAndTheNextChangeTriesAgain) {
  SyncWorld w("giveup");
  LocalPlayer(10);
  // Sign-in and open succeed but the read never answers, so the pass hangs halfway until its own
  // time limit ends it.
  w.games->SetAnswer(Op::Read, LocalGamesService::Answer::Never);
  w.Load();
  w.sw.Seconds(SynchronizationManager::kPassTimeout + 1, 0.1);
  EXPECT_FALSE(w.sync().PassRunning());
  // The service answers again before the change is reported. Otherwise the new pass would hang at
  // the same step.
  w.games->SetAnswer(Op::Read, LocalGamesService::Answer::Normal);
  w.sync().needSync = true;
  ASSERT_TRUE(w.Until([&] { return w.games->commitCount() == 1; }));
}

TEST(SyncStatus, TheLoadedTermShowsOnTheNewScenesPanelAfterTheReload) {
  SyncWorld w("status");
  LocalPlayer(10);
  w.PutCloud(CloudRecord(9000), 3600);
  w.Load();
  // Waits for the reload itself and not for idleness, because the timing of the panel is measured
  // from the moment the new scene is there.
  ASSERT_TRUE(w.Until([&] { return w.Reloaded(); }));
  EXPECT_EQ(StatusText(), "<hidden>") << "the new scene's panel starts hidden";
  // The text appears within about two seconds of the reload and is gone again about two seconds
  // later. The extra tenth keeps each check clear of the change.
  w.sw.Seconds(2.1, 0.05);
  EXPECT_EQ(StatusText(), "sync_status_loaded");
  w.sw.Seconds(2.1, 0.05);
  EXPECT_EQ(StatusText(), "<hidden>");
}

TEST(SyncStatus, SavingThenSaved) {
  SyncWorld w("saving");
  LocalPlayer(100);
  // The three second commit is still open at the 2.5 second check and answered by the one at 3.5
  // seconds.
  w.games->SetLatency(Op::Commit, 3);
  w.Load();
  ASSERT_TRUE(w.Until([] { return StatusText() != "<hidden>"; }));
  EXPECT_EQ(StatusText(), "sync_status_saving");
  w.sw.Seconds(2.5, 0.05);
  EXPECT_EQ(StatusText(), "sync_status_saving") << "\"saved\" waits for the service's answer";
  w.sw.Seconds(1, 0.05);
  EXPECT_EQ(StatusText(), "sync_status_saved");
  w.sw.Seconds(2.1, 0.05);
  EXPECT_EQ(StatusText(), "<hidden>");
}

TEST(SyncTools, DeveloperRestoreDecodesFirst) {
  for (bool good : {false, true}) {
    SCOPED_TRACE(good);
    SyncWorld w("restore");
    LocalPlayer(777, 55);
    // A stored refusal keeps the automatic sync away, so only the tool can change the store or
    // reload the scene.
    PlayerPrefs::SetInt("RefusedAuthentication", 1);
    w.Load();
    w.Frames(2);
    auto so = std::make_shared<ByteSO>();
    so->savename = "dev";
    // The bad save is three bytes that do not decode. It must be rejected before anything in the
    // store is touched.
    so->saveData = good ? Serialization::serialization(CloudRecord(4242)) : std::vector<uint8_t>{0, 1, 0};
    // The tool sits on the marker object, so a reload removes it together with the marker.
    auto* tool = w.marker->AddComponent<LoadByteSO>();
    tool->byteSO = so;
    const std::string before = PrefsToJson(PlayerPrefs::Backend());
    tool->LoadByteSONow();
    w.Frames(2);
    if (!good) {
      EXPECT_EQ(PrefsToJson(PlayerPrefs::Backend()), before) << "a bad save changes nothing";
      EXPECT_FALSE(w.Reloaded());
      continue;
    }
    EXPECT_TRUE(w.Reloaded());
    EXPECT_EQ(PlayerPrefs::GetInt("PlayerCoinsAmount"), 4242);
    // The record does not carry the played seconds, so they have to be kept across the replacement
    // of the store.
    EXPECT_EQ(PlayerPrefs::GetInt("TotalTimePlayed"), 777);
    EXPECT_EQ(PlayerPrefs::GetInt("DebugMode"), 1);
    EXPECT_FALSE(PlayerPrefs::HasKey("RefusedAuthentication")) << "the store was replaced";
  }
}

TEST(SyncTools, CloudDataIsDeletedOnlyAfterASuccessfulOpen) {
  for (bool openWorks : {false, true}) {
    SCOPED_TRACE(openWorks);
    SyncWorld w("delete");
    LocalPlayer(100);
    w.Load();
    // The first pass uploads a saved game, so there is something to delete. It must be over before
    // the failure is queued, or it would use that failure up itself.
    ASSERT_TRUE(w.UntilIdle());
    ASSERT_TRUE(w.games->GetSavedGame(kSave));
    if (!openWorks) w.games->QueueFailure(Op::Open, SavedGameRequestStatus::TimeoutError);
    w.sync().DeleteCloudData();
    EXPECT_FALSE(PlayerPrefs::HasKey("TutorialPassed")) << "every key goes at once";
    w.Frames(3);
    EXPECT_EQ(w.games->deleted().size(), openWorks ? 1u : 0u);
    EXPECT_EQ(w.games->GetSavedGame(kSave).has_value(), !openWorks);
    // The scene reloads in both cases, because the local keys are gone even when the cloud could
    // not be opened.
    EXPECT_TRUE(w.Reloaded());
  }
}

TEST(SyncTools, SavedGamePicker) {
  SyncWorld w("picker");
  w.Load();
  w.sync().ShowSelectUI();
  ASSERT_EQ(w.games->pickerRequests().size(), 1u);
  const auto& r = w.games->pickerRequests()[0];
  EXPECT_EQ(r.title, "Select saved game");
  EXPECT_EQ(r.maxDisplayedSavedGames, 5);
  EXPECT_FALSE(r.showCreateSaveUI);
  EXPECT_TRUE(r.showDeleteSaveUI);
}

TEST(SyncTools, UserPropertiesOnlyOnceAnalyticsIsReady) {
  SyncWorld w("properties");
  // The stored level is reported plus one, so 6 is sent as "7".
  PlayerPrefs::SetInt("PlayerLevel", 6);
  PlayerPrefs::SetInt("TutorialPassed", 1);
  // Only a status of 1 counts: the gas station's 2 is sent as "false" and the racing status 2 as
  // "unavailable", while the harbor's 1 gives "available".
  PlayerPrefs::SetInt("GasStationPassed", 2);
  PlayerPrefs::SetInt("HarborStatus", 1);
  PlayerPrefs::SetInt("RacingStatus", 2);
  PlayerPrefs::SetInt("TotalTreasures", 3);
  PlayerPrefs::SetInt("SelectedCar", 2);
  PlayerPrefs::SetInt("PurchasedCar0", 1);
  PlayerPrefs::SetInt("PurchasedCar2", 1);
  // The count runs over the three cars of the catalogue, so cars 0 and 2 give "2" and this key is
  // ignored.
  PlayerPrefs::SetInt("PurchasedCar7", 1);  // beyond the catalogue
  PlayerPrefs::SetInt("RefusedAuthentication", 1);
  w.Load();
  auto* analytics = LocalAnalytics::Current();
  // Called before analytics is ready, this sends nothing, and the caller has to call again once
  // the flag is set.
  w.sync().SendInitialUserProperties();
  EXPECT_TRUE(analytics->userProperties().empty());
  AdsManager::IsAnalyticsInitialized = true;
  w.sync().SendInitialUserProperties();
  const std::map<std::string, std::string> expect = {
      {"UserLevel", "7"},          {"TutorialPassed", "true"},        {"GasStationPassed", "false"},
      {"HarborStatus", "available"}, {"WaterDeliveryStatus", "unavailable"}, {"CarServiceStatus", "unavailable"},
      {"FarmerStatus", "unavailable"}, {"RacingStatus", "unavailable"}, {"TreasuresCollected", "3"},
      {"SelectedCarID", "2"},      {"CarsBought", "2"}};
  EXPECT_EQ(analytics->userProperties(), expect);
}

// A kill in the middle of an upload leaves a cloud folder the next start
// reads: the previous version is there and the sync goes on from it.
TEST(SyncUpload, AKillMidUploadLeavesACloudFolderTheNextStartReads) {
  // These two outlive the first world: the text of its store and the path of its folder, which the
  // second world needs to carry on from.
  std::string store;
  std::filesystem::path dir;
  {
    // The inner block ends this world the way the end of a process would. Its destructor also
    // deletes the folder, which is why the data is copied out first.
    SyncWorld w("kill", /*cloudFolder=*/true);
    LocalPlayer(100, 111);
    w.Load();
    ASSERT_TRUE(w.UntilIdle());
    ASSERT_EQ(CloudNow(w).coins, 111);
    PlayerPrefs::SetInt("PlayerCoinsAmount", 222);
    // The commit stops at the chosen step, so the folder holds the 111 record together with the
    // traces of an unfinished write of 222.
    w.games->InterruptNextCommit(LocalGamesService::CommitStep::MetaWritten);
    w.sync().needSync = true;
    w.Frames(10);  // the process dies in the commit
    store = PrefsToJson(PlayerPrefs::Backend());
    dir = w.dir;
    // The copy goes beside the world's folder and not inside it, or it would be deleted along with
    // it.
    std::filesystem::copy(dir / "data", dir.string() + "-kept", std::filesystem::copy_options::recursive);
  }
  SyncWorld w("kill", /*cloudFolder=*/true);
  // The cloud folder and then the store are put back before Load, so the new start finds what the
  // killed process left behind.
  std::filesystem::copy(dir.string() + "-kept", w.dir / "data", std::filesystem::copy_options::recursive);
  std::filesystem::remove_all(dir.string() + "-kept");
  std::string err;
  ASSERT_TRUE(PrefsMergeJson(PlayerPrefs::Backend(), store, &err)) << err;
  // Read before the scene loads, so this is what the interrupted folder itself yields and not the
  // result of a new upload.
  EXPECT_EQ(CloudNow(w).coins, 111) << "the previous version, whole";
  w.Load();
  ASSERT_TRUE(w.UntilIdle());
  // The restored store has at least as many played seconds as the cloud's version. A tie goes to
  // the device, so its 222 coins win.
  EXPECT_EQ(CloudNow(w).coins, 222) << "the next start uploads over it";
  EXPECT_EQ(PlayerPrefs::GetInt("PlayerCoinsAmount"), 222);
}

}  // namespace
}  // namespace offroad
