/*
 * Exercises the local implementations of the game's services and the JSON file that scripts them.
 * A test opens a ScopedWorld, scripts the Local object behind an interface, makes the call through
 * the interface and then advances frames. Answers arrive on a later frame and delays count real
 * time, so checks made straight after a call expect silence. The service slots, the data directory
 * and the stored preferences are shared by the whole process; a new ScopedWorld gives fresh
 * services, so a pointer from Current() must be taken after the world is opened.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/time.h"
#include "platform/log/log.h"
#include "platform/services/ads.h"
#include "platform/services/analytics.h"
#include "platform/services/consent.h"
#include "platform/services/games_service.h"
#include "platform/services/haptics.h"
#include "platform/services/in_app_review.h"
#include "platform/services/remote_config.h"
#include "platform/services/services.h"
#include "platform/services/services_file.h"
#include "platform/services/terms_dialog.h"
#include "platform/store/player_prefs.h"
#include "platform/testing/scoped_world.h"
#include "platform/testing/temp_dir.h"

namespace eng {
namespace {

namespace fs = std::filesystem;
using eng::testing::FreshDir;
using eng::testing::ReadTextFile;
using eng::testing::WriteTextFile;
using testing::ScopedWorld;




// Frames (lockstep, 0.02 s each) until pred holds; -1 when it never does.
int FramesUntil(ScopedWorld& w, const std::function<bool()>& pred, int max = 2000) {
  // The count starts at 1 because a frame runs before pred is first asked: a condition that
  // already holds still costs one frame. Callers can therefore test for > 0 to mean "it happened"
  // and > 1 to mean "not on the very next frame". The default limit of 2000 frames is 40 seconds.
  for (int i = 1; i <= max; ++i) {
    w.Frames(1);
    if (pred()) return i;
  }
  return -1;
}

// --- the shared answer path -------------------------------------------------------

TEST(ServicesCore, AnswersRunOnALaterFrameAndTimedOnesInRealTime) {
  ScopedWorld w;
  std::vector<std::string> order;
  // Posted in the order 0, 1.0, 0.5, so the expected "now", "mid", "late" proves that answers run
  // by due time and not by the order of posting.
  Services::PostAfter(0, [&] { order.push_back("now"); });
  Services::PostAfter(1.0, [&] { order.push_back("late"); });
  Services::PostAfter(0.5, [&] { order.push_back("mid"); });
  EXPECT_TRUE(order.empty());  // never inside the call

  Time::timeScale = 0;  // real-time delays run while the game is paused
  w.Frames(1);
  EXPECT_EQ(order, std::vector<std::string>{"now"});
  // With the frame before it this makes 0.42 seconds, still short of the 0.5 that "mid" waits for.
  w.Seconds(0.4, 0.02);
  EXPECT_EQ(order.size(), 1u);
  ASSERT_GT(FramesUntil(w, [&] { return order.size() == 3; }), 0);
  EXPECT_EQ(order, (std::vector<std::string>{"now", "mid", "late"}));
  // The clock reached one second although the time scale is 0, so the delays are measured on it
  // and not on scaled game time.
  EXPECT_NEAR(World::Get().clock().Now(), 1.0, 0.05);
}

TEST(ServicesCore, SlotsResetToFreshLocalsAndAnswersOfAReplacedServiceAreDropped) {
  {
    ScopedWorld w;
    // The trailing slash must not be doubled when a file name is joined on.
    Services::SetDataDir("/tmp/x/");
    EXPECT_EQ(Services::DataPath("a.json"), "/tmp/x/a.json");
    LocalHaptics::Current()->LightImpact();
    EXPECT_EQ(LocalHaptics::Current()->lightImpacts(), 1);

    bool answered = false;
    LocalInAppReview::Current()->RequestReviewFlow([&](ReviewErrorCode, auto) { answered = true; });
    // Replacing the service takes place before a frame has run, while the answer is still queued.
    // Dropping it matters because a late callback would run on behalf of an object that no longer
    // exists.
    IInAppReview::Set(std::make_shared<LocalInAppReview>());  // the old one is gone
    w.Frames(2);
    EXPECT_FALSE(answered);
  }
  // A second world in the same process must see nothing of the first: no directory, no counts and
  // no timed answers left over. With no directory set, DataPath gives an empty string rather than
  // a bare file name.
  ScopedWorld w;
  EXPECT_EQ(Services::DataDir(), "");
  EXPECT_EQ(Services::DataPath("a.json"), "");
  EXPECT_EQ(LocalHaptics::Current()->lightImpacts(), 0);
  EXPECT_EQ(Services::PendingTimed(), 0u);
}

// --- analytics --------------------------------------------------------------------

TEST(AnalyticsService, RecordsCallsAndAppendsSentEventsToTheLog) {
  ScopedWorld w;
  const fs::path dir = FreshDir("analytics");
  Services::SetDataDir(dir.string());
  IAnalytics& a = IAnalytics::Get();
  a.LogEvent("NewPlayer");
  a.LogEvent("InterstitialAD", "Interval", "30-60");
  a.LogEvent("MissionComplete", "missionId", 7);
  a.LogLevelUp(2);
  a.SetUserProperty("UserLevel", "2");
  a.SetConsent({{AnalyticsConsentType::AdStorage, AnalyticsConsent::Granted},
                {AnalyticsConsentType::AdPersonalization, AnalyticsConsent::Denied}});
  // While collection is off an event is still recorded in memory, marked as not sent, but it gets
  // no line in the log. That is why six events are counted below and five lines.
  a.SetAnalyticsCollectionEnabled(false);
  a.LogEvent("NotSent", "text", "two\nlines");
  a.SetAnalyticsCollectionEnabled(true);
  a.LogEvent("Odd", "text", "two\nlines \"quoted\"");

  LocalAnalytics& l = *LocalAnalytics::Current();
  // The level-up call is an event like the others, whereas the user property and the consent
  // settings are kept apart: 5 LogEvent calls + 1 level-up = 6.
  ASSERT_EQ(l.events().size(), 6u);
  EXPECT_EQ(l.CountEvents("NewPlayer"), 1);
  // std::get throws when the variant holds another type, so this also checks that a plain int is
  // stored as int64_t.
  EXPECT_EQ(std::get<int64_t>(l.LastEvent("MissionComplete")->params[0].value), 7);
  EXPECT_EQ(l.LastEvent(IAnalytics::kEventLevelUp)->params[0].name, IAnalytics::kParamLevel);
  EXPECT_FALSE(l.LastEvent("NotSent")->sent);
  EXPECT_EQ(l.userProperties().at("UserLevel"), "2");
  EXPECT_EQ(l.consent().at(AnalyticsConsentType::AdPersonalization), AnalyticsConsent::Denied);

  // One JSON line per sent event; a newline in a value stays inside its line.
  std::istringstream log(ReadTextFile(dir / "analytics.log"));
  std::vector<nlohmann::json> lines;
  // The parser throws on an incomplete object, so a raw newline inside a value, which would split
  // its line in two, fails the test here.
  for (std::string line; std::getline(log, line);) lines.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[1]["event"], "InterstitialAD");
  EXPECT_EQ(lines[1]["params"]["Interval"], "30-60");
  EXPECT_EQ(lines[2]["params"]["missionId"], 7);
  EXPECT_EQ(lines[3]["event"], "level_up");
  // Index 4 is the "Odd" event, because "NotSent" left no line.
  EXPECT_EQ(lines[4]["params"]["text"], "two\nlines \"quoted\"");
  EXPECT_TRUE(lines[0]["time"].is_string());
  fs::remove_all(dir);
}

// --- remote configuration ------------------------------------------------------------

struct RemoteFixture {
  // Declared first so that the world is open before the constructor body uses the services, and is
  // closed after the destructor body has removed the directory.
  ScopedWorld w;
  fs::path dir = FreshDir("remote");
  RemoteFixture() {
    // The directory is set before any fetch because the local service looks for remote-config.json
    // in it. The defaults that follow matter beyond their values: their types are what the values
    // in the file are checked against.
    Services::SetDataDir(dir.string());
    IRemoteConfig::Get().SetDefaultsAsync({{"ads_volume_mode", int64_t(0)},
                                           {"banner_enable", false},
                                           {"general_volume", 0.5},
                                           {"label", std::string("none")}},
                                          nullptr);
  }
  ~RemoteFixture() { fs::remove_all(dir); }
  // Fetch then activate; the fetch's completed flag.
  bool FetchAndActivate() {
    // An optional keeps "not answered yet" apart from "answered with false", which a plain bool
    // would merge.
    std::optional<bool> completed;
    IRemoteConfig::Get().FetchAsync(0, [&](bool c) { completed = c; });
    EXPECT_FALSE(completed.has_value());
    EXPECT_GT(FramesUntil(w, [&] { return completed.has_value(); }), 0);
    bool activated = false;
    // Activation runs even after a failed fetch, so a test can show that such a fetch leaves the
    // active values alone. The callback's argument is ignored because it tells whether something
    // changed, not whether the call finished.
    IRemoteConfig::Get().ActivateAsync([&](bool) { activated = true; });
    EXPECT_FALSE(activated);
    w.Frames(1);
    EXPECT_TRUE(activated);
    return *completed;
  }
};

TEST(RemoteConfigService, DependencyCheckAndDefaultsAnswerOnTheNextFrame) {
  RemoteFixture f;
  LocalRemoteConfig::Current()->SetDependencyStatus(DependencyStatus::UnavailableMissing);
  std::optional<DependencyStatus> status;
  bool defaultsDone = false;
  IRemoteConfig::Get().CheckAndFixDependenciesAsync([&](DependencyStatus s) { status = s; });
  IRemoteConfig::Get().SetDefaultsAsync({{"x", true}}, [&] { defaultsDone = true; });
  EXPECT_FALSE(status || defaultsDone);
  f.w.Frames(1);
  EXPECT_EQ(status, DependencyStatus::UnavailableMissing);
  EXPECT_TRUE(defaultsDone);
  // Still a default after the second SetDefaultsAsync, which named just "x": new defaults are
  // added to the earlier ones and don't replace the set. A key with neither a default nor a remote
  // value reports StaticValue.
  ConfigValue v = IRemoteConfig::Get().GetValue("ads_volume_mode");
  EXPECT_EQ(v.source(), ValueSource::DefaultValue);
  EXPECT_EQ(IRemoteConfig::Get().GetValue("nothing").source(), ValueSource::StaticValue);
}

TEST(RemoteConfigService, FileValuesAreTypeCheckedAndUsedOnlyOnceActivated) {
  RemoteFixture f;
  // The values cover the cases of the type check: an integer too large for 32 bits, text where a
  // bool is expected, an integer where a double is expected, a matching string, a number without a
  // default, and an object, which is no supported type.
  WriteTextFile(f.dir / "remote-config.json",
            R"({"ads_volume_mode": 5000000000, "banner_enable": "yes", "general_volume": 1,
                "label": "hello", "extra": 2.5, "nested": {"a": 1}})");
  Log::Capture cap;
  std::optional<bool> completed;
  IRemoteConfig::Get().FetchAsync(3600, [&](bool c) { completed = c; });
  f.w.Frames(1);
  ASSERT_EQ(completed, true);
  EXPECT_EQ(LocalRemoteConfig::Current()->lastCacheExpiration(), 3600);
  // Fetched but not active yet.
  EXPECT_EQ(IRemoteConfig::Get().GetValue("label").StringValue(), "none");
  EXPECT_EQ(IRemoteConfig::Get().Info().lastFetchStatus, LastFetchStatus::Success);

  bool activated = false;
  IRemoteConfig::Get().ActivateAsync([&](bool changed) { activated = changed; });
  f.w.Frames(1);
  EXPECT_TRUE(activated);
  auto& rc = IRemoteConfig::Get();
  EXPECT_EQ(rc.GetValue("ads_volume_mode").LongValue(), 5000000000);  // 64-bit; truncating is the caller's
  EXPECT_EQ(rc.GetValue("ads_volume_mode").source(), ValueSource::RemoteValue);
  EXPECT_EQ(rc.GetValue("general_volume").DoubleValue(), 1.0);  // an integer is a number
  EXPECT_EQ(rc.GetValue("label").StringValue(), "hello");
  // This key has no default, so there is no type to compare with and the value is taken as the
  // file gives it.
  EXPECT_EQ(rc.GetValue("extra").DoubleValue(), 2.5);
  // The bad value is reported and skipped; its default stays.
  EXPECT_EQ(rc.GetValue("banner_enable").source(), ValueSource::DefaultValue);
  EXPECT_FALSE(rc.GetValue("banner_enable").BooleanValue());
  EXPECT_TRUE(cap.Contains("\"banner_enable\" should be true or false", LogLevel::Error));
  EXPECT_TRUE(cap.Contains("\"nested\"", LogLevel::Error));
  EXPECT_EQ(rc.GetValue("nested").source(), ValueSource::StaticValue);
}

TEST(RemoteConfigService, ABadFileFailsTheFetchAndKeepsWhatWasActive) {
  RemoteFixture f;
  WriteTextFile(f.dir / "remote-config.json", R"({"label": "first"})");
  // A good fetch comes first so that there is an active value for the bad files to damage.
  ASSERT_TRUE(f.FetchAndActivate());
  // One text is cut off; the other two are valid JSON whose root is not an object. All three must
  // count as a failed fetch.
  for (const char* bad : {"{\"label\": ", "[1, 2]", "\"text\""}) {
    SCOPED_TRACE(bad);
    WriteTextFile(f.dir / "remote-config.json", bad);
    Log::Capture cap;
    EXPECT_FALSE(f.FetchAndActivate());
    EXPECT_TRUE(cap.Contains("remote-config.json", LogLevel::Error));
    ConfigInfo info = IRemoteConfig::Get().Info();
    EXPECT_EQ(info.lastFetchStatus, LastFetchStatus::Failure);
    EXPECT_EQ(info.lastFetchFailureReason, FetchFailureReason::Error);
    EXPECT_EQ(IRemoteConfig::Get().GetValue("label").StringValue(), "first");
  }
  // No file at all: the server has nothing, so nothing is remote any more.
  fs::remove(f.dir / "remote-config.json");
  // An absent file is a successful fetch of nothing, unlike a broken one: activating it removes
  // "first", and the label falls back to its default.
  EXPECT_TRUE(f.FetchAndActivate());
  EXPECT_EQ(IRemoteConfig::Get().GetValue("label").source(), ValueSource::DefaultValue);
}

TEST(RemoteConfigService, ScriptedThrottleAndSlowFetch) {
  RemoteFixture f;
  auto* local = LocalRemoteConfig::Current();
  // The script gives the delay of the answer, the failure reason and the throttle time in seconds.
  local->SetFetchScript({0, FetchFailureReason::Throttled, 600});
  EXPECT_FALSE(f.FetchAndActivate());
  ConfigInfo info = IRemoteConfig::Get().Info();
  EXPECT_EQ(info.lastFetchFailureReason, FetchFailureReason::Throttled);
  // The end time was set when the fetch answered and the clock has moved on by a few frames since,
  // hence the tolerance of one second.
  EXPECT_NEAR(std::chrono::duration<double>(info.throttledEndTime - World::Get().clock().UtcNow()).count(), 600, 1);

  // Slow: pending for two real seconds, also while the game is paused.
  WriteTextFile(f.dir / "remote-config.json", R"({"label": "slow"})");
  local->SetFetchScript({2.0, FetchFailureReason::None, 0});
  Time::timeScale = 0;
  std::optional<bool> completed;
  IRemoteConfig::Get().FetchAsync(0, [&](bool c) { completed = c; });
  // 1.9 of the 2 seconds have passed, so the fetch is still pending; the 20 frames allowed next
  // add up to 0.4 seconds, enough for the rest.
  f.w.Seconds(1.9, 0.02);
  EXPECT_FALSE(completed.has_value());
  EXPECT_EQ(IRemoteConfig::Get().Info().lastFetchStatus, LastFetchStatus::Pending);
  ASSERT_GT(FramesUntil(f.w, [&] { return completed.has_value(); }, 20), 0);
  EXPECT_TRUE(*completed);
  // The two times match exactly because FramesUntil stops on the frame that answered, before the
  // clock moves again.
  EXPECT_EQ(IRemoteConfig::Get().Info().fetchTime, World::Get().clock().UtcNow());
}

TEST(RemoteConfigService, ActiveValuesAreKeptInTheStoreAndGoWithIt) {
  RemoteFixture f;
  WriteTextFile(f.dir / "remote-config.json", R"({"label": "kept", "general_volume": 0.25})");
  ASSERT_TRUE(f.FetchAndActivate());
  EXPECT_TRUE(PlayerPrefs::HasKey("remote_config_active"));

  // A later run (a fresh service on the same store) sees them before fetching.
  IRemoteConfig::Set(std::make_shared<LocalRemoteConfig>());
  EXPECT_EQ(IRemoteConfig::Get().GetValue("label").StringValue(), "kept");
  EXPECT_EQ(IRemoteConfig::Get().GetValue("general_volume").DoubleValue(), 0.25);
  EXPECT_NE(IRemoteConfig::Get().Info().fetchTime, std::chrono::system_clock::time_point{});

  PlayerPrefs::DeleteAll();
  IRemoteConfig::Set(std::make_shared<LocalRemoteConfig>());
  // StaticValue and not DefaultValue: the defaults belong to the replaced service object, and this
  // new one was given none.
  EXPECT_EQ(IRemoteConfig::Get().GetValue("label").source(), ValueSource::StaticValue);

  PlayerPrefs::SetString("remote_config_active", "{broken");
  IRemoteConfig::Set(std::make_shared<LocalRemoteConfig>());
  // The capture starts after the new service is installed and still catches the warning, so the
  // stored text is read on first use and not on construction. Unreadable text counts as having no
  // stored values.
  Log::Capture cap;
  EXPECT_EQ(IRemoteConfig::Get().GetValue("label").source(), ValueSource::StaticValue);
  EXPECT_TRUE(cap.Contains("remote_config_active", LogLevel::Warning));
}

TEST(RemoteConfigService, ValuesConvertBetweenTypes) {
  struct Case {
    RemoteConfigValue v;
    int64_t asLong;
    bool asBool;
    double asDouble;
    std::string asString;
  };
  // A fraction is cut off, so 2.75 reads as 2. A number is true when it isn't zero, but text is
  // judged by its word: "TRUE" is true in any case of letters, while "17" is false although it
  // reads as the integer 17. Text that is no number reads as 0.
  const Case cases[] = {
      {int64_t(42), 42, true, 42.0, "42"},
      {false, 0, false, 0.0, "false"},
      {2.75, 2, true, 2.75, "2.75"},
      {1e300, 0, true, 1e300, "1e+300"},  // out of the integer range reads as 0
      {std::string("17"), 17, false, 17.0, "17"},
      {std::string("TRUE"), 0, true, 0.0, "TRUE"},
      {std::string("abc"), 0, false, 0.0, "abc"},
  };
  for (const Case& c : cases) {
    ConfigValue v(c.v, ValueSource::RemoteValue);
    SCOPED_TRACE(c.asString);
    EXPECT_EQ(v.LongValue(), c.asLong);
    EXPECT_EQ(v.BooleanValue(), c.asBool);
    EXPECT_EQ(v.DoubleValue(), c.asDouble);
    EXPECT_EQ(v.StringValue(), c.asString);
  }
}

// --- terms dialog -------------------------------------------------------------------

TEST(TermsDialogService, AutoAcceptOrScriptedAcceptClosesOnALaterFrame) {
  ScopedWorld w;
  ITermsDialog& d = ITermsDialog::Get();
  int closed = 0;
  d.Show("https://terms", "https://privacy", [&] { ++closed; });
  EXPECT_TRUE(d.IsVisible());
  {
    Log::Capture cap;
    // Adding 100 makes a wrongly accepted second callback stand out: closed would not be 1 after
    // the next frame.
    d.Show("a", "b", [&] { closed += 100; });  // ignored while visible
    EXPECT_TRUE(cap.Contains("already visible"));
  }
  EXPECT_EQ(closed, 0);
  w.Frames(1);
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(d.IsVisible());

  auto* local = LocalTermsDialog::Current();
  // The refused call is not counted, and the next line shows that it did not overwrite the stored
  // addresses either.
  EXPECT_EQ(local->showCount(), 1);
  EXPECT_EQ(local->lastPrivacyUrl(), "https://privacy");
  local->SetAutoAccept(false);
  d.Show("t", "p", [&] { ++closed; });
  w.Frames(30);
  EXPECT_TRUE(d.IsVisible());
  // Accept hides the dialog at once but posts the callback, so closed changes one frame later.
  // With no dialog showing it returns false and posts nothing, as the last line checks.
  EXPECT_TRUE(local->Accept());
  EXPECT_FALSE(d.IsVisible());
  EXPECT_EQ(closed, 1);
  w.Frames(1);
  EXPECT_EQ(closed, 2);
  EXPECT_FALSE(local->Accept());
}

// --- consent -----------------------------------------------------------------------

TEST(ConsentService, UpdateThenFormGivesConsentKeptInTheStore) {
  ScopedWorld w;
  IConsent& c = IConsent::Get();
  auto* local = LocalConsent::Current();
  local->SetRegion(/*consentRequired=*/true, /*privacyOptionsRequired=*/true);
  EXPECT_FALSE(c.CanRequestAds());
  // Unknown until an update has succeeded, even though the region is already scripted: the game
  // can't learn the requirement without asking.
  EXPECT_EQ(c.GetPrivacyOptionsRequirementStatus(), PrivacyOptionsRequirementStatus::Unknown);

  // A queued error is used up by one update, so the second request below succeeds without further
  // setup.
  local->QueueUpdateError({2, "Network down."});
  // The outer optional tells whether the callback ran and the inner one whether it carried an
  // error: "answer && !*answer" means answered without an error. It is reset before each new
  // request, or the old answer would pass for a new one.
  std::optional<std::optional<FormError>> answer;
  c.RequestConsentInfoUpdate({false}, [&](std::optional<FormError> e) { answer = e; });
  EXPECT_FALSE(answer.has_value());
  w.Frames(1);
  ASSERT_TRUE(answer && *answer);
  EXPECT_EQ((*answer)->message, "Network down.");
  EXPECT_FALSE(c.CanRequestAds());

  answer.reset();
  c.RequestConsentInfoUpdate({false}, [&](std::optional<FormError> e) { answer = e; });
  w.Frames(1);
  ASSERT_TRUE(answer && !*answer);
  EXPECT_EQ(c.GetConsentStatus(), ConsentStatus::Required);
  EXPECT_FALSE(local->lastParams()->tagForUnderAgeOfConsent);

  answer.reset();
  c.LoadAndShowConsentFormIfRequired([&](std::optional<FormError> e) { answer = e; });
  // Asking for the form is not consent; permission comes with the answer on the next frame.
  EXPECT_FALSE(c.CanRequestAds());
  w.Frames(1);
  ASSERT_TRUE(answer && !*answer);
  EXPECT_TRUE(c.CanRequestAds());
  EXPECT_EQ(local->formShownCount(), 1);

  // Kept in the store: a later run may request ads at once; a wiped store asks again.
  IConsent::Set(std::make_shared<LocalConsent>());
  EXPECT_TRUE(IConsent::Get().CanRequestAds());
  PlayerPrefs::DeleteAll();
  // The same service object changes its answer once the store is wiped, so the status is read from
  // the store and not remembered by the object. The number 99 matches no status and is read as
  // Unknown with a warning.
  EXPECT_FALSE(IConsent::Get().CanRequestAds());
  PlayerPrefs::SetInt("consent_status", 99);
  Log::Capture cap;
  EXPECT_EQ(IConsent::Get().GetConsentStatus(), ConsentStatus::Unknown);
  EXPECT_TRUE(cap.Contains("consent_status", LogLevel::Warning));
}

TEST(ConsentService, PrivacyOptionsFormAnswersWithItsError) {
  ScopedWorld w;
  auto* local = LocalConsent::Current();
  // Where consent is not required, a successful update alone permits ads and no form has to be
  // shown. The privacy options are a separate requirement and can still apply.
  local->SetRegion(false, true);
  IConsent& c = IConsent::Get();
  c.RequestConsentInfoUpdate({}, nullptr);
  w.Frames(1);
  EXPECT_TRUE(c.CanRequestAds());
  EXPECT_EQ(c.GetPrivacyOptionsRequirementStatus(), PrivacyOptionsRequirementStatus::Required);
  local->QueuePrivacyFormError({7, "Form unavailable."});
  std::vector<std::optional<FormError>> answers;
  c.ShowPrivacyOptionsForm([&](std::optional<FormError> e) { answers.push_back(e); });
  // Both calls are made before a frame runs. The queued error belongs to the first, and the second
  // opens normally, so two answers arrive but one form is counted as shown.
  c.ShowPrivacyOptionsForm([&](std::optional<FormError> e) { answers.push_back(e); });
  EXPECT_TRUE(answers.empty());
  w.Frames(1);
  ASSERT_EQ(answers.size(), 2u);
  ASSERT_TRUE(answers[0]);
  EXPECT_EQ(answers[0]->errorCode, 7);
  EXPECT_FALSE(answers[1]);
  EXPECT_EQ(local->privacyFormShownCount(), 1);
}

// --- ads ---------------------------------------------------------------------------

struct AdsFixture {
  ScopedWorld w;
  // Initialized after w, so this is the ad service of the new world and not the one of an earlier
  // test.
  LocalAds* ads = LocalAds::Current();
  AdsFixture() {
    // Short, distinct times keep the stages apart: loading takes 0.5 seconds, the reward comes 2
    // seconds after showing and the close 3 seconds after it. Fields left alone keep their
    // defaults, which here let loads succeed.
    AdsDeviceProfile p;
    p.loadLatency = 0.5;
    p.closeAfter = 3.0;
    p.rewardAfter = 2.0;
    ads->SetProfile(p);
  }
  // Loads one ad and runs frames until the answer comes, returning null when the load failed. The
  // callback writes to locals of this method, so the answer must arrive before it returns: 0.4
  // seconds pass in silence, then up to 20 frames (another 0.4) cover the latency of 0.5.
  template <class Ad>
  std::shared_ptr<Ad> LoadOne(AdFormat format, std::optional<AdError>* error = nullptr) {
    std::shared_ptr<Ad> got;
    bool answered = false;
    auto done = [&](std::shared_ptr<Ad> ad, std::optional<AdError> e) {
      got = ad;
      if (error) *error = e;
      answered = true;
    };
    // The choice is made at compile time because the two load calls take callbacks for different
    // ad types; with an ordinary if, both branches would have to accept the same one.
    if constexpr (std::is_same_v<Ad, InterstitialAd>)
      IAds::Get().LoadInterstitial("unit-i", done);
    else
      IAds::Get().LoadRewarded("unit-r", done);
    (void)format;
    w.Seconds(0.4, 0.02);
    EXPECT_FALSE(answered);  // the load latency holds
    EXPECT_GT(FramesUntil(w, [&] { return answered; }, 20), 0);
    return got;
  }
};

// Turns the events of an ad into lines of text so that a test can compare their order in one step.
// The handlers hold a reference to log, which must therefore live as long as the ad can still
// raise events.
void Record(FullScreenAd& ad, std::vector<std::string>& log) {
  ad.OnAdFullScreenContentOpened = [&] { log.push_back("opened"); };
  ad.OnAdImpressionRecorded = [&] { log.push_back("impression"); };
  ad.OnAdPaid = [&](const AdValue& v) { log.push_back("paid " + std::to_string(v.valueMicros) + " " + v.currencyCode); };
  ad.OnAdClicked = [&] { log.push_back("clicked"); };
  ad.OnAdFullScreenContentClosed = [&] { log.push_back("closed"); };
  ad.OnAdFullScreenContentFailed = [&](const AdError& e) { log.push_back("failed " + std::to_string(e.code)); };
}

TEST(AdsService, InitializeReportsAdaptersLaterAndRecordsAudioAndMediationConsent) {
  AdsFixture f;
  std::optional<InitializationStatus> status;
  IAds::Get().Initialize([&](const InitializationStatus& s) { status = s; });
  IAds::Get().SetAppVolume(0.3f);
  IAds::Get().SetAppMuted(true);
  IAds::Get().SetMediationConsentKey("gdpr.consent", true);
  IAds::Get().SetMediationConsentFlag(1);
  IAds::Get().SetMediationConsentObject({{"gdpr_consent_available", "true"}, {"gdpr", "1"}});
  IAds::Get().SetMediationUsPrivacy(true);
  EXPECT_FALSE(status.has_value());
  // More than one frame: starting up has a delay of its own and is not merely posted to the next
  // frame.
  ASSERT_GT(FramesUntil(f.w, [&] { return status.has_value(); }, 30), 1);
  ASSERT_EQ(status->adapters.size(), 1u);
  EXPECT_TRUE(status->adapters[0].ready);
  EXPECT_TRUE(f.ads->initialized());
  EXPECT_EQ(f.ads->appVolume(), 0.3f);
  EXPECT_EQ(f.ads->appMuted(), true);
  const auto& m = f.ads->mediationConsent();
  // Four calls leave five entries because the object call adds one for each of its pairs: 1 + 1 +
  // 2 + 1. The US privacy flag is therefore at index 4.
  ASSERT_EQ(m.size(), 5u);
  EXPECT_EQ(m[0].network, 1);
  EXPECT_EQ(m[0].key, "gdpr.consent");
  EXPECT_EQ(m[2].network, 3);
  EXPECT_EQ(m[4].network, 4);
}

TEST(AdsService, InterstitialLoadShowAndCloseRunInRealTime) {
  AdsFixture f;
  // The queued result applies to the next interstitial load and is then used up, so the second
  // load below falls back to the profile and succeeds. The same error variable is passed again,
  // and a success clears it.
  f.ads->QueueLoadResult(AdFormat::Interstitial, false);
  std::optional<AdError> error;
  EXPECT_EQ(f.LoadOne<InterstitialAd>(AdFormat::Interstitial, &error), nullptr);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, LocalAds::kErrorNoFill);

  auto ad = f.LoadOne<InterstitialAd>(AdFormat::Interstitial, &error);
  ASSERT_TRUE(ad);
  EXPECT_FALSE(error);
  EXPECT_FALSE(ad->GetResponseInfo().responseId.empty());
  std::vector<std::string> log;
  Record(*ad, log);
  EXPECT_TRUE(ad->CanShowAd());
  Time::timeScale = 0;  // the game pauses while the ad is open
  ad->Show();
  EXPECT_TRUE(log.empty());
  // An ad is spent as soon as Show is called, before it has opened, so a caller can't start it
  // twice within a frame.
  EXPECT_FALSE(ad->CanShowAd());
  f.w.Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"opened", "impression", "paid 1000 USD"}));
  EXPECT_TRUE(f.ads->adShowing());
  EXPECT_TRUE(f.ads->ClickShowingAd());
  // With the frame before it this comes to 2.82 seconds, just short of the 3 after which the ad
  // closes.
  f.w.Seconds(2.8, 0.02);
  EXPECT_EQ(log.back(), "clicked");
  ASSERT_GT(FramesUntil(f.w, [&] { return log.back() == "closed"; }, 20), 0);
  EXPECT_FALSE(f.ads->adShowing());

  // Shown once: a second show fails to open.
  ad->Show();
  f.w.Frames(1);
  EXPECT_EQ(log.back(), "failed " + std::to_string(LocalAds::kErrorNotReady));
  // The refused second attempt counts as well: the number is that of Show calls and not of ads
  // that opened.
  EXPECT_EQ(f.ads->showCount(AdFormat::Interstitial), 2);
}

TEST(AdsService, ShowFailureExpiryAndDestroy) {
  AdsFixture f;
  std::vector<std::string> log;
  auto a = f.LoadOne<InterstitialAd>(AdFormat::Interstitial);
  Record(*a, log);
  // Queued after the load, since it scripts the next show. A failed show gives a single event,
  // with no "opened" or "closed" around it.
  f.ads->QueueShowResult(AdFormat::Interstitial, false);
  a->Show();
  f.w.Frames(1);
  EXPECT_EQ(log, std::vector<std::string>{"failed " + std::to_string(LocalAds::kErrorShowFailed)});

  // Destroyed while open: nothing more arrives.
  log.clear();
  auto b = f.LoadOne<InterstitialAd>(AdFormat::Interstitial);
  Record(*b, log);
  b->Show();
  // Destroyed before a frame has run, so even "opened" is still waiting. Four seconds are past the
  // close time of 3, so the whole chain of events has been dropped and not just its start.
  b->Destroy();
  f.w.Seconds(4, 0.02);
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(f.ads->adShowing());

  AdsDeviceProfile p = f.ads->profile();
  // The changed profile is in place before the ad is loaded. The ad can be shown at first and
  // turns stale 10 seconds later without an event, so a caller has to ask CanShowAd right before
  // showing.
  p.expiresAfter = 10;
  f.ads->SetProfile(p);
  auto c = f.LoadOne<InterstitialAd>(AdFormat::Interstitial);
  EXPECT_TRUE(c->CanShowAd());
  f.w.Seconds(10.5, 0.5);  // past the expiry
  EXPECT_FALSE(c->CanShowAd());
}

TEST(AdsService, RewardedRewardMayComeBeforeOrAfterTheCloseOrNever) {
  struct Case {
    double rewardAfter, closeAfter;
    std::vector<std::string> expect;
  };
  // Both times count from the show. The reward at 1.0 comes before the close at 3.0, the one at
  // 3.5 comes after it, and a negative time means no reward at all. Game code must therefore not
  // treat the close as the final word on the reward.
  const Case cases[] = {
      {1.0, 3.0, {"opened", "impression", "paid 1000 USD", "reward coins 1", "closed"}},
      {3.5, 3.0, {"opened", "impression", "paid 1000 USD", "closed", "reward coins 1"}},
      {-1, 3.0, {"opened", "impression", "paid 1000 USD", "closed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rewardAfter);
    AdsFixture f;
    AdsDeviceProfile p = f.ads->profile();
    p.rewardAfter = c.rewardAfter;
    p.closeAfter = c.closeAfter;
    f.ads->SetProfile(p);
    auto ad = f.LoadOne<RewardedAd>(AdFormat::Rewarded);
    ASSERT_TRUE(ad);
    std::vector<std::string> log;
    Record(*ad, log);
    ad->Show([&](const Reward& r) { log.push_back("reward " + r.type + " " + std::to_string(int(r.amount))); });
    // Five seconds go past the latest time in the table, 3.5, so a missing reward is truly missing
    // and not just late.
    f.w.Seconds(5, 0.02);
    EXPECT_EQ(log, c.expect);
  }
}

TEST(AdsService, FillChanceDrawsFromTheSeededSourceAndScriptedCloseWaits) {
  // Each call opens its own world, so the seed is the one thing that decides the result. With no
  // latency the 32 loads are answered within one frame, and the string holds a 1 for a filled
  // request and a 0 for an empty one.
  auto draws = [](uint32_t seed) {
    AdsFixture f;
    AdsDeviceProfile p;
    p.fill = 0.5;
    p.loadLatency = 0;
    p.seed = seed;
    f.ads->SetProfile(p);
    std::string fills;
    for (int i = 0; i < 32; ++i)
      IAds::Get().LoadInterstitial("u", [&](auto ad, auto) { fills += ad ? '1' : '0'; });
    f.w.Frames(1);
    return fills;
  };
  const std::string a = draws(7);
  EXPECT_EQ(a.size(), 32u);
  EXPECT_EQ(a, draws(7));
  // Both outcomes must occur; a source stuck on one value would also pass the equality check
  // above.
  EXPECT_NE(a.find('0'), std::string::npos);
  EXPECT_NE(a.find('1'), std::string::npos);

  AdsFixture f;
  AdsDeviceProfile p = f.ads->profile();
  p.closeAfter = -1;  // stays open until the test closes it
  f.ads->SetProfile(p);
  auto ad = f.LoadOne<InterstitialAd>(AdFormat::Interstitial);
  std::vector<std::string> log;
  Record(*ad, log);
  ad->Show();
  f.w.Seconds(60, 0.5);
  EXPECT_EQ(log.back(), "paid 1000 USD");
  // Closing by hand follows the same rule as the other answers: the call reports success at once
  // and the event comes on the next frame.
  EXPECT_TRUE(f.ads->CloseShowingAd());
  EXPECT_EQ(log.back(), "paid 1000 USD");
  f.w.Frames(1);
  EXPECT_EQ(log.back(), "closed");
}

TEST(AdsService, BannerSizeLoadVisibilityAndFailure) {
  AdsFixture f;
  auto adaptive = IAds::Get().CreateBanner("unit-b", AdSize::AnchoredAdaptive(300), AdPosition::Bottom);
  auto standard = IAds::Get().CreateBanner("unit-b", AdSize::Banner(), AdPosition::Bottom);
  EXPECT_EQ(standard->GetHeightInPixels(), 100.0f);  // 50 units at density 2
  // The adaptive banner may choose its own height, so just the limits are checked: 100 to 180
  // pixels, or 50 to 90 units at density 2.
  EXPECT_GE(adaptive->GetHeightInPixels(), 100.0f);
  EXPECT_LE(adaptive->GetHeightInPixels(), 180.0f);

  int loaded = 0;
  std::optional<AdError> failed;
  adaptive->OnBannerAdLoaded = [&] { ++loaded; };
  adaptive->OnBannerAdLoadFailed = [&](const AdError& e) { failed = e; };
  // Hidden before the load starts. Finishing the load must not make the banner appear over a
  // screen that asked for none.
  adaptive->Hide();
  adaptive->Load();
  EXPECT_EQ(loaded, 0);
  ASSERT_GT(FramesUntil(f.w, [&] { return loaded == 1; }, 40), 0);
  // Banners are listed in the order of creation, so index 0 is the adaptive one.
  auto* view = f.ads->banners()[0].get();
  EXPECT_TRUE(view->isLoaded());
  EXPECT_FALSE(view->isVisible());  // hidden before it loaded stays hidden
  adaptive->Show();
  EXPECT_TRUE(view->isVisible());

  // The queued failure goes to the next banner load, whichever banner asks, so it must be used up
  // by adaptive before standard loads.
  f.ads->QueueLoadResult(AdFormat::Banner, false);
  adaptive->Load();
  f.w.Seconds(1, 0.02);
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->code, LocalAds::kErrorNoFill);

  // Destroyed before its answer: no event.
  int standardLoaded = 0;
  standard->OnBannerAdLoaded = [&] { ++standardLoaded; };
  standard->Load();
  standard->Destroy();
  f.w.Seconds(1, 0.02);
  EXPECT_EQ(standardLoaded, 0);
}

// --- in-app review and haptics -----------------------------------------------------

TEST(InAppReviewService, TicketsAnswerLaterAndServeOneLaunch) {
  ScopedWorld w;
  IInAppReview& r = IInAppReview::Get();
  auto* local = LocalInAppReview::Current();
  // Applies to the first request; the second is answered normally.
  local->QueueRequestResult(ReviewErrorCode::NetworkError);
  std::vector<std::pair<ReviewErrorCode, bool>> requests;
  // Stores whether a ticket came with the answer, since an error has to arrive without one.
  auto onRequest = [&](ReviewErrorCode c, std::shared_ptr<const ReviewTicket> t) { requests.push_back({c, bool(t)}); };
  r.RequestReviewFlow(onRequest);
  std::shared_ptr<const ReviewTicket> ticket;
  r.RequestReviewFlow([&](ReviewErrorCode c, std::shared_ptr<const ReviewTicket> t) {
    onRequest(c, t);
    ticket = t;
  });
  EXPECT_TRUE(requests.empty());
  w.Frames(1);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0], std::make_pair(ReviewErrorCode::NetworkError, false));
  EXPECT_EQ(requests[1], std::make_pair(ReviewErrorCode::NoError, true));

  std::vector<ReviewErrorCode> launches;
  // The same ticket is used twice before a frame runs, then none is passed. The first launch
  // spends the ticket, so the other two are answered with InvalidRequest and one review is shown.
  r.LaunchReviewFlow(ticket, [&](ReviewErrorCode c) { launches.push_back(c); });
  r.LaunchReviewFlow(ticket, [&](ReviewErrorCode c) { launches.push_back(c); });
  r.LaunchReviewFlow(nullptr, [&](ReviewErrorCode c) { launches.push_back(c); });
  EXPECT_TRUE(launches.empty());
  w.Frames(1);
  EXPECT_EQ(launches, (std::vector<ReviewErrorCode>{ReviewErrorCode::NoError, ReviewErrorCode::InvalidRequest,
                                                    ReviewErrorCode::InvalidRequest}));
  EXPECT_EQ(local->shownCount(), 1);
}

TEST(HapticsService, SupportIsScriptedAndImpactsCounted) {
  ScopedWorld w;
  EXPECT_TRUE(IHaptics::Get().SupportsHaptics());
  LocalHaptics::Current()->SetSupported(false);
  EXPECT_FALSE(IHaptics::Get().SupportsHaptics());
  // Calls are counted even when the device reports no support, so a test can detect a game that
  // forgot to ask first.
  IHaptics::Get().LightImpact();
  IHaptics::Get().LightImpact();
  EXPECT_EQ(LocalHaptics::Current()->lightImpacts(), 2);
}

// --- the services file -------------------------------------------------------------

TEST(ServicesFile, ABadFileNamesItsKeyAndAppliesNothing) {
  ScopedWorld w;
  // Each entry pairs a file text with a part of the message expected for it. The message must lead
  // to the exact place, down to the array index: in "ads.rewarded.pattern[1]" the second entry is
  // the bad one.
  const std::pair<const char*, const char*> cases[] = {
      {"[1]", "expected a JSON object"},
      {"{\"terms\": {\"answer\": \"later\"}}", "terms.answer: expected one of \"accept\", \"never\""},
      {"{\"ads\": {\"rewarded\": {\"pattern\": [\"fill\", \"maybe\"]}}}", "ads.rewarded.pattern[1]"},
      {"{\"ads\": {\"banner\": {\"fill\": 2}}}", "ads.banner.fill: expected a number from 0 to 1"},
      {"{\"remoteConfig\": {\"fetch\": \"never\", \"delay\": 1}}", "remoteConfig.delay: unknown key"},
      {"{\"remoteConfig\": {\"values\": [1]}}", "remoteConfig.values"},
      {"{\"review\": {\"available\": 1}}", "review.available: expected true or false"},
      {"{\"weather\": {}}", "weather: unknown section"},
      {"{\"gamesService\": 3}", "gamesService: expected an object"},
      {"{nope", "not valid JSON"},
      {"{\"remoteConfig\": {\"values\": {\"banner_enable\": true, \"banner_enable\": false}}}", "\"banner_enable\" is given twice"},
      {"{\"review\": {\"available\": true}, \"review\": {\"available\": false}}", "\"review\" is given twice"},
  };
  for (auto [text, want] : cases) {
    std::string error;
    // The first section is good: a later fault still leaves it unapplied.
    const bool prefix = text[0] == '{' && text[1] == '"' && std::string_view(text).rfind("{\"terms\"", 0) != 0;
    // Puts a valid section in front by dropping the opening brace of text: {"weather": {}} becomes
    // {"terms": {"answer": "never"}, "weather": {}}. Texts that are no object with a quoted first
    // key can't be extended this way, and one that starts with "terms" would be reported for the
    // repeated key instead of its own fault.
    std::string withGood = prefix ? std::string("{\"terms\": {\"answer\": \"never\"}, ") + (text + 1) : std::string(text);
    EXPECT_FALSE(ServicesFile::Apply(withGood, &error)) << text;
    EXPECT_NE(error.find(want), std::string::npos) << text << " -> " << error;
    int closed = 0;
    // The dialog shows whether something was applied. By default it is accepted by the next frame;
    // had "never" taken effect, closed would stay 0.
    ITermsDialog::Get().Show("t", "p", [&] { ++closed; });
    w.Frames(1);
    EXPECT_EQ(closed, 1) << "nothing applied for " << text;
  }
}

TEST(ServicesFile, ScriptsEachServiceAndTheOfflineFileStarvesTheGame) {
  ScopedWorld w;
  std::string error;
  ASSERT_TRUE(ServicesFile::Apply(R"({
    "terms": {"answer": "accept", "delay": 1.0},
    "remoteConfig": {"fetch": "success", "values": {"coins_by_rewarded": 300}},
    "consent": {"answer": "dismissed", "privacyOptions": true},
    "ads": {"initDelay": 0.5, "interstitial": {"pattern": ["noFill", "fill", "never"], "loadDelay": 0.1}},
    "review": {"available": false}
  })", &error)) << error;

  int closed = 0;
  ITermsDialog::Get().Show("t", "p", [&] { ++closed; });
  // 0.8 seconds is short of the scripted 1.0, and the next 0.4 bring the total to 1.2.
  w.Seconds(0.8, 0.02);
  EXPECT_EQ(closed, 0) << "accepted only after the scripted delay";
  w.Seconds(0.4, 0.02);
  EXPECT_EQ(closed, 1);

  // Remote values come from the file, type-checked against the defaults.
  IRemoteConfig::Get().SetDefaultsAsync({{"coins_by_rewarded", int64_t(200)}}, nullptr);
  bool fetched = false;
  // The default set just before tells the service that the value must be an integer; 300 fits, so
  // none is counted as rejected.
  IRemoteConfig::Get().FetchAsync(0, [&](bool c) { fetched = c; });
  w.Seconds(1, 0.02);
  ASSERT_TRUE(fetched);
  IRemoteConfig::Get().ActivateAsync(nullptr);
  w.Seconds(0.5, 0.02);
  EXPECT_EQ(IRemoteConfig::Get().GetValue("coins_by_rewarded").LongValue(), 300);
  EXPECT_EQ(LocalRemoteConfig::Current()->rejectedValues(), 0);
  // A value of the wrong type or a key the game does not have is refused
  // and counted, which fails the run.
  LocalRemoteConfig::Current()->SetServedValues(R"({"coins_by_rewarded": "many", "coins_by_rewarded_typo": 5})");
  {
    Log::Capture cap;
    // Both entries are refused, one for being text where the default is an integer and one for
    // having no default, which gives the count of 2 below. Unlike values from remote-config.json,
    // served values may not introduce new keys.
    IRemoteConfig::Get().FetchAsync(0, nullptr);
    w.Seconds(1, 0.02);
    EXPECT_TRUE(cap.Contains("\"coins_by_rewarded_typo\" is not a remote value of the game", LogLevel::Error));
  }
  EXPECT_EQ(LocalRemoteConfig::Current()->rejectedValues(), 2);

  // Consent is needed and the player dismisses the form.
  std::optional<FormError> none;
  IConsent::Get().RequestConsentInfoUpdate({}, [](std::optional<FormError>) {});
  w.Seconds(0.5, 0.02);
  IConsent::Get().LoadAndShowConsentFormIfRequired([](std::optional<FormError>) {});
  w.Seconds(0.5, 0.02);
  // A dismissed form counts as answered but gives no consent, so the status stays Required and ads
  // remain blocked.
  EXPECT_EQ(IConsent::Get().GetConsentStatus(), ConsentStatus::Required);
  EXPECT_FALSE(IConsent::Get().CanRequestAds());
  EXPECT_EQ(IConsent::Get().GetPrivacyOptionsRequirementStatus(), PrivacyOptionsRequirementStatus::Required);

  // The interstitial pattern repeats: no fill, an ad, no answer at all.
  std::vector<std::string> answers;
  // Six loads run through the pattern of three twice. The "never" entries, loads 3 and 6, add
  // nothing to answers, so four answers stand against six recorded requests.
  for (int i = 0; i < 6; ++i) {
    IAds::Get().LoadInterstitial("unit", [&](std::shared_ptr<InterstitialAd> ad, std::optional<AdError> e) {
      answers.push_back(ad ? "ad" : e ? "error" : "none");
    });
    // 0.3 seconds is longer than the scripted load delay of 0.1, so an answer that is due arrives
    // before the next load begins.
    w.Seconds(0.3, 0.02);
  }
  EXPECT_EQ(answers, (std::vector<std::string>{"error", "ad", "error", "ad"}));
  EXPECT_EQ(LocalAds::Current()->loadRequests().size(), 6u) << "a load that never answers is still recorded";

  ReviewErrorCode code = ReviewErrorCode::NoError;
  IInAppReview::Get().RequestReviewFlow([&](ReviewErrorCode c, auto) { code = c; });
  w.Seconds(0.5, 0.02);
  EXPECT_EQ(code, ReviewErrorCode::StoreNotFound);

  // The shipped offline file: the fetch never answers and no ad format fills.
  ScopedWorld w2;
  ASSERT_TRUE(ServicesFile::Load(std::string(OFFROAD_SOURCE_DIR) + "/assets/services/offline.json", &error)) << error;
  std::optional<bool> done;
  IRemoteConfig::Get().FetchAsync(0, [&](bool c) { done = c; });
  // A minute without an answer separates a fetch that stays silent from one that is just slow or
  // fails; the status must still be Pending afterwards.
  w2.Seconds(60, 0.1);
  EXPECT_FALSE(done.has_value());
  EXPECT_EQ(IRemoteConfig::Get().Info().lastFetchStatus, LastFetchStatus::Pending);
  int errors = 0;
  // Counts an answer only when it has no ad and does carry an error. With one rewarded ad, one
  // interstitial and one banner the total is 3.
  IAds::Get().LoadRewarded("unit", [&](auto ad, std::optional<AdError> e) { errors += !ad && e; });
  IAds::Get().LoadInterstitial("unit", [&](auto ad, std::optional<AdError> e) { errors += !ad && e; });
  auto banner = IAds::Get().CreateBanner("unit", AdSize::Banner(), AdPosition::Bottom);
  banner->OnBannerAdLoadFailed = [&](const AdError&) { ++errors; };
  banner->Load();
  w2.Seconds(2, 0.1);
  EXPECT_EQ(errors, 3);
  // The default file spells out the defaults and reads as well.
  ASSERT_TRUE(ServicesFile::Load(std::string(OFFROAD_SOURCE_DIR) + "/assets/services/default.json", &error)) << error;
}

TEST(ServicesFile, ConsentThatFailsOrNeverAnswersAndAdsThatNeverStart) {
  ScopedWorld w;
  std::string error;
  ASSERT_TRUE(ServicesFile::Apply(R"({"consent": {"answer": "error"}, "ads": {"initialize": "never"}})", &error)) << error;
  std::vector<bool> errors;
  IConsent::Get().RequestConsentInfoUpdate({}, [&](std::optional<FormError> e) { errors.push_back(e.has_value()); });
  // The second request fails too: an answer scripted by the file applies to every update, whereas
  // one queued with QueueUpdateError is used up by a single one.
  IConsent::Get().RequestConsentInfoUpdate({}, [&](std::optional<FormError> e) { errors.push_back(e.has_value()); });
  bool initialized = false;
  IAds::Get().Initialize([&](const InitializationStatus&) { initialized = true; });
  w.Seconds(5, 0.1);
  EXPECT_EQ(errors, (std::vector<bool>{true, true}));
  EXPECT_FALSE(IConsent::Get().CanRequestAds());
  EXPECT_FALSE(initialized);
  // The call is counted although its answer never comes, so a test can tell "not asked" from "not
  // answered".
  EXPECT_EQ(LocalAds::Current()->initializeCount(), 1);

  // Applied within the same world to replace the earlier script. The next request is counted as
  // the third update, but errors keeps its two entries.
  ASSERT_TRUE(ServicesFile::Apply(R"({"consent": {"answer": "never"}})", &error)) << error;
  IConsent::Get().RequestConsentInfoUpdate({}, [&](std::optional<FormError> e) { errors.push_back(e.has_value()); });
  w.Seconds(5, 0.1);
  EXPECT_EQ(errors.size(), 2u);
  EXPECT_EQ(LocalConsent::Current()->updateCount(), 3);
}

TEST(ServicesFile, TheGamesServiceSectionReachesTheLocalGamesService) {
  ScopedWorld w;
  std::string error;
  ASSERT_TRUE(ServicesFile::Apply(R"({"gamesService": {"silentSignIn": "canceled"}})", &error)) << error;
  // Starts empty so that a sign-in that was never answered can't be mistaken for a canceled one.
  std::optional<SignInStatus> status;
  IGamesService::Get().Authenticate([&](SignInStatus s) { status = s; });
  w.Seconds(2, 0.02);
  EXPECT_EQ(status, std::optional<SignInStatus>(SignInStatus::Canceled));
  // The section before the faulty one is valid and would stop the dialog from closing. Since the
  // dialog does close below, the sections are checked before one of them takes effect.
  EXPECT_FALSE(ServicesFile::Apply(R"({"terms": {"answer": "never"}, "gamesService": {"silentSignIn": 5}})", &error));
  EXPECT_EQ(error.rfind("gamesService: ", 0), 0u) << error;
  int closed = 0;
  ITermsDialog::Get().Show("t", "p", [&] { ++closed; });
  w.Seconds(1, 0.02);
  EXPECT_EQ(closed, 1) << "a rejected section leaves the rest unapplied";
}

TEST(ServicesFile, ARegisteredSectionGetsItsTextAndCanRejectTheFile) {
  ScopedWorld w;
  std::string seen;
  // The handler receives its section as JSON text. It accepts by returning true; to reject it
  // fills in error and returns false, which makes the whole file fail.
  ServicesFile::RegisterSection("gamesService", [&](const std::string& text, std::string* error) {
    seen = text;
    if (text.find("bad") != std::string::npos) {
      *error = "signIn: bad";
      return false;
    }
    return true;
  });
  std::string error;
  EXPECT_TRUE(ServicesFile::Apply(R"({"gamesService": {"signIn": "cancel"}})", &error)) << error;
  // Both sides are parsed before comparing, because the text handed over may differ from the file
  // in its spacing.
  EXPECT_EQ(nlohmann::json::parse(seen), nlohmann::json::parse(R"({"signIn": "cancel"})"));
  EXPECT_FALSE(ServicesFile::Apply(R"({"terms": {"answer": "never"}, "gamesService": {"signIn": "bad"}})", &error));
  // The section name is put in front by ServicesFile, so a handler reports just the key within its
  // own section.
  EXPECT_EQ(error, "gamesService: signIn: bad");
  int closed = 0;
  ITermsDialog::Get().Show("t", "p", [&] { ++closed; });
  w.Seconds(1, 0.02);  // the first file's default: accepted after half a second
  EXPECT_EQ(closed, 1) << "a rejected section leaves the rest unapplied";
  // Takes the handler out again: it holds a reference to seen, which ends with this test, while
  // the registration belongs to ServicesFile.
  ServicesFile::RegisterSection("gamesService", nullptr);
}

}  // namespace
}  // namespace eng
