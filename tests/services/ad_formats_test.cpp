// Interstitials, rewarded ads and the banner: load, retry, show and spacing
// rules on the simulated clock, the pause while an ad shows, the rewards.
#include <gtest/gtest.h>

#include "platform/log/log.h"
#include "platform/render/screen.h"
#include "services/show_hide_banner_on_enable.h"
#include "services_fixture.h"
#include "shell/coins_controller.h"
#include "shell/gems_controller.h"
#include "shell/main_game_manager.h"
#include "world/safe_area.h"

namespace offroad {
namespace {
using namespace eng;
using offroad::testing::AdsWorld;
using offroad::testing::Make;

// Plain pointers to the scene's objects. A test without a manager keeps them all null and must not
// read through them.
struct Hud {
  MainGameManager* mgm;
  GameObject* blocker;
  GameObject* promo;
};

// The game scene's manager with the blocker and the promotion panel; a
// player past the first refuel, so its start-up keeps the store.
Hud MakeHud(AdsWorld& s) {
  keys::GasStationPassed.Set();
  Hud h{};
  h.blocker = GameObject::Create("AdShowingBlockPanel");
  // Both panels start inactive, so a later activeSelf of true can only come from the ad flow.
  h.blocker->SetActive(false);
  h.promo = GameObject::Create("ProAdAfterInterstitial");
  h.promo->SetActive(false);
  h.mgm = Make<MainGameManager>("MainGameManager", [&](MainGameManager& m) {
    m.adShowingBlockPanel = h.blocker;
    m.proAdAfterInterstitial = h.promo;
  });
  s.w.Frames(2);
  return h;
}

TEST(Interstitial, BucketsHaveInclusiveUpperBounds) {
  // A value on a bound belongs to the lower bucket: 30 gives "30" and 30.01 gives "30-60". Above
  // 180 there is one open bucket.
  const std::pair<float, const char*> cases[] = {{0, "30"},       {30, "30"},       {30.01f, "30-60"}, {60, "30-60"},
                                                 {90, "60-90"},   {120, "90-120"},  {150, "120-150"},  {180, "150-180"},
                                                 {180.01f, "180+"}, {1e6f, "180+"}};
  for (auto [sec, want] : cases) EXPECT_EQ(AdsManager::GetInterstitialIntervalBucket(sec), want) << sec;
}

// The order of the rules: spacing, the tutorial's spacing and switch, then
// what is loaded.
TEST(Interstitial, WatchRulesInOrder) {
  // timer goes into interstitial_timer and sinceLast into the clock it is compared with. result
  // and adShown are kept apart because the promotion also answers true without an ad being shown.
  struct Case {
    const char* name;
    float sinceLast;
    int timer;
    bool adAvailable, tutorialAds;
    bool withHud, loaded;
    bool result, adShown, promoShown;
  };
  // Each refusing row leaves the other conditions favourable, so only the named rule can cause it:
  // in the first, 10 s is short of the 20 s timer although an ad is loaded and AdAvailable is set.
  // The last two rows differ only in the manager, without which there is no promotion to fall back
  // on.
  const Case cases[] = {
      {"inside interstitial_timer", 10, 20, true, true, true, true, false, false, false},
      {"tutorial spacing", 10, 0, false, true, true, true, false, false, false},
      {"tutorial spacing passed", 31, 0, false, true, true, true, true, true, false},
      {"tutorial ads off", 100, 0, false, false, true, true, false, false, false},
      {"after the tutorial, any time", 0, 0, true, true, true, true, true, true, false},
      {"nothing loaded: the promotion instead", 100, 0, true, true, true, false, true, false, true},
      {"nothing loaded, no manager (racing)", 100, 0, true, true, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    AdsWorld s;
    // The script has to be in place before the start, which is when the first loads are requested.
    if (!c.loaded) s.localAds().SetFormatScript(AdFormat::Interstitial, {{AdLoadOutcome::NoFill}});
    Hud h{};
    if (c.withHud) h = MakeHud(s);
    s.Start();
    // With NoFill no interstitial will ever arrive, so the wait then settles for the rewarded ad
    // alone.
    ASSERT_TRUE(s.Until([&] { return s.ads->rewardedAd && (s.ads->interstitial || !c.loaded); }, 2)) << c.name;
    if (c.adAvailable) keys::AdAvailable.Set();
    AdsManager::interstitial_timer = c.timer;
    AdsManager::tutorial_ads_enable = c.tutorialAds;
    // The clock runs on as frames pass, so it is set after the waiting, and no frame runs between
    // this and the call.
    AdsManager::timeAfterLastInterstitial = c.sinceLast;
    const int shows = s.localAds().showCount(AdFormat::Interstitial);
    EXPECT_EQ(s.ads->WatchInterstitialAd(), c.result) << c.name;
    EXPECT_EQ(s.localAds().showCount(AdFormat::Interstitial) - shows, c.adShown ? 1 : 0) << c.name;
    if (c.withHud) {
      EXPECT_EQ(h.promo->activeSelf(), c.promoShown) << c.name;
      // The blocker goes up for the promotion as well as for an ad, so it follows result and not
      // adShown.
      EXPECT_EQ(h.blocker->activeSelf(), c.result) << c.name;
    }
    EXPECT_EQ(Time::timeScale, c.result ? 0.0f : 1.0f) << c.name << ": paused exactly when it answers true";
  }
}

TEST(Interstitial, LoadFailuresRetryOnceAfterFifteenRealSecondsAlsoWhilePaused) {
  AdsWorld s;
  s.localAds().SetFormatScript(AdFormat::Interstitial, {{AdLoadOutcome::NoFill, AdLoadOutcome::NoFill, AdLoadOutcome::Fill}});
  Log::Capture cap;
  s.Start();
  ASSERT_TRUE(s.Until([&] { return s.Loads(AdFormat::Interstitial) == 1; }, 2));
  // With scaled time stopped, a retry counted in game time would never fire.
  Time::timeScale = 0;
  s.Seconds(1);
  EXPECT_TRUE(cap.Contains("Interstitial ad failed to load an ad with error : Code: 3"));
  // Asking meanwhile starts no second pending load.
  keys::AdAvailable.Set();
  for (int i = 0; i < 3; ++i) s.ads->WatchInterstitialAd();
  // One second has passed since the failure, so this reaches 14 s, just short of the retry; the
  // next 1.2 s cross the 15 s mark. The second load fails as well, and 15.5 s more bring the
  // third, which fills.
  s.Seconds(13);
  EXPECT_EQ(s.Loads(AdFormat::Interstitial), 1);
  s.Seconds(1.2);
  EXPECT_EQ(s.Loads(AdFormat::Interstitial), 2);
  s.Seconds(15.5);
  EXPECT_EQ(s.Loads(AdFormat::Interstitial), 3);
  ASSERT_TRUE(s.Until([&] { return bool(s.ads->interstitial); }, 1));
}

TEST(Interstitial, AHeldAdThatCannotShowFiveTimesIsDroppedAndReloaded) {
  AdsWorld s;
  AdsDeviceProfile p = s.localAds().profile();
  // An ad lives one second here. The profile is changed before the ad is loaded, and the 1.5 s
  // wait below outlasts it.
  p.expiresAfter = 1;
  s.localAds().SetProfile(p);
  s.StartReady();
  keys::AdAvailable.Set();
  s.Seconds(1.5);  // the held ad has expired
  // Counted after the expiry, so the one extra load at the end can only be the reload that follows
  // the drop.
  const int loads = s.Loads(AdFormat::Interstitial);
  // Four refusals only raise the counter and keep the ad. The fifth drops it and sets the counter
  // back to 0, and the new load shows up within two frames.
  for (int i = 1; i <= 4; ++i) {
    EXPECT_FALSE(s.ads->WatchInterstitialAd());
    EXPECT_EQ(s.ads->notReadyCount, i);
  }
  EXPECT_TRUE(s.ads->interstitial);
  EXPECT_FALSE(s.ads->WatchInterstitialAd());
  EXPECT_FALSE(s.ads->interstitial);
  EXPECT_EQ(s.ads->notReadyCount, 0);
  s.w.Frames(2);
  EXPECT_EQ(s.Loads(AdFormat::Interstitial), loads + 1);
}

TEST(Interstitial, ImpressionResetsTheClockAndEveryThirdClosePromotes) {
  AdsWorld s;
  Hud h = MakeHud(s);
  s.StartReady();
  keys::AdAvailable.Set();
  for (int n = 1; n <= 3; ++n) {
    // 45 falls in the bucket "30-60". The event below must carry that value, which shows that the
    // interval is read before the impression resets the clock; read afterwards it would be "30".
    AdsManager::timeAfterLastInterstitial = 45;
    // Each close uses up the ad, so every round waits for the next one to be loaded and showable.
    ASSERT_TRUE(s.Until([&] { return s.ads->interstitial && s.ads->interstitial->CanShowAd(); }, 2));
    ASSERT_TRUE(s.ads->WatchInterstitialAd());
    s.w.Frames(1);
    EXPECT_LT(AdsManager::timeAfterLastInterstitial, 0.05f) << "the impression resets the clock";
    EXPECT_EQ(std::get<std::string>(s.analytics().LastEvent("InterstitialAD")->params[0].value), "30-60");
    // Time passes with the ad open: the pause and the blocker must hold until the close, and the
    // clock moves away from 0 so that a reset by the close would be noticed.
    s.Seconds(2);
    EXPECT_EQ(Time::timeScale, 0.0f);
    EXPECT_TRUE(h.blocker->activeSelf());
    const float clock = AdsManager::timeAfterLastInterstitial;
    s.CloseAd();
    EXPECT_GE(AdsManager::timeAfterLastInterstitial, clock) << "a close does not reset the clock";
    // The first two closes hand the game back at once; the third raises the promotion instead and
    // leaves the game paused.
    EXPECT_EQ(h.promo->activeSelf(), n == 3) << n;
    if (n < 3) {
      EXPECT_EQ(Time::timeScale, 1.0f);
      EXPECT_FALSE(h.blocker->activeSelf());
    }
  }
  // The promotion holds the game until its close, which resets the clock.
  EXPECT_EQ(Time::timeScale, 0.0f);
  s.Seconds(1);
  // Closing the promotion is what resumes the game. It counts as an ad for the spacing but sends
  // no InterstitialAD event, so the count below stays at the three real ads.
  s.ads->CloseProAd();
  EXPECT_EQ(Time::timeScale, 1.0f);
  EXPECT_EQ(AdsManager::timeAfterLastInterstitial, 0.0f);
  EXPECT_EQ(s.analytics().CountEvents("InterstitialAD"), 3);
}

TEST(Interstitial, PromotionFrequencyBelowOneCountsAsOne) {
  // With 0 and -4 the very first close already promotes, just as with 1.
  for (int freq : {0, -4, 1}) {
    AdsWorld s;
    Hud h = MakeHud(s);
    s.StartReady();
    keys::AdAvailable.Set();
    AdsManager::cross_promo_frequency = freq;
    ASSERT_TRUE(s.ads->WatchInterstitialAd());
    s.Seconds(0.5);
    s.CloseAd();
    EXPECT_TRUE(h.promo->activeSelf()) << freq;
  }
}

TEST(Interstitial, TimedShowWaitsForItsOwnTimer) {
  AdsWorld s;
  s.StartReady();
  keys::AdAvailable.Set();
  // The bound is inclusive: 29 s shows nothing, 30 s shows the ad.
  AdsManager::timeAfterLastInterstitial = 29;
  s.ads->TimedInterstitialShow();
  EXPECT_EQ(s.localAds().showCount(AdFormat::Interstitial), 0);
  AdsManager::timeAfterLastInterstitial = 30;
  s.ads->TimedInterstitialShow();
  EXPECT_EQ(s.localAds().showCount(AdFormat::Interstitial), 1);
}

// Resuming brings back what held before the ad, captured before any mute.
TEST(PauseAndResume, TheStateBeforeTheAdComesBack) {
  struct Case {
    const char* name;
    float timeScale, volume;
    bool failToOpen;
  };
  // The values differ from full speed and full volume, so a resume that simply set both to 1 would
  // fail. A game that was already paused has to stay paused after the ad.
  const Case cases[] = {
      {"running game", 1, 0.7f, false},
      {"over a paused panel", 0, 0.7f, false},
      {"slow motion, quiet", 0.5f, 0.2f, false},
      {"paused panel, ad fails to open", 0, 0.6f, true},
  };
  for (const Case& c : cases) {
    AdsWorld s;
    Hud h = MakeHud(s);
    // The next show will fail to open. WatchInterstitialAd still answers true and pauses first;
    // the failure arrives during the following frames and must undo the pause itself, since no
    // close will come.
    if (c.failToOpen) s.localAds().QueueShowResult(AdFormat::Interstitial, false);
    s.StartReady();
    keys::AdAvailable.Set();
    // Set just before the ad, because this is the state that the pause captures and the resume has
    // to restore.
    Time::timeScale = c.timeScale;
    AudioListener::volume = c.volume;
    ASSERT_TRUE(s.ads->WatchInterstitialAd()) << c.name;
    EXPECT_EQ(Time::timeScale, 0.0f);
    EXPECT_EQ(AudioListener::volume, 0.0f);
    EXPECT_TRUE(h.blocker->activeSelf());
    s.Seconds(0.5);
    if (!c.failToOpen) s.CloseAd();
    EXPECT_EQ(Time::timeScale, c.timeScale) << c.name;
    EXPECT_FLOAT_EQ(AudioListener::volume, c.volume) << c.name;
    EXPECT_FALSE(h.blocker->activeSelf()) << c.name;
  }
}

// --- rewarded -----------------------------------------------------------------------

struct RewardCase {
  const char* name;
  double rewardAfter;  // seconds after opening; < 0 never
  // Also counted from the opening, so a rewardAfter larger than this means a reward that arrives
  // after the close.
  double closeAfter;
  bool paid;
};

TEST(Rewarded, PaysExactlyOncePerCompletedAdAndOnlyInsideTheWindow) {
  // A late reward still counts shortly after the close: 2.5 - 2.0 = 0.5 s is inside the window,
  // 3.5 - 2.0 = 1.5 s is outside.
  const RewardCase cases[] = {
      {"reward before close", 1.0, 2.0, true},
      {"reward 0.5 s after close", 2.5, 2.0, true},
      {"reward 1.5 s after close", 3.5, 2.0, false},
      {"closed without reward", -1, 2.0, false},
  };
  for (const RewardCase& c : cases) {
    AdsWorld s;
    s.SetAdTimes(c.rewardAfter, c.closeAfter);
    auto* wallet = Make<CoinsController>("Wallet");
    Make<GemsController>("Gems");
    s.StartReady();
    // The payment is measured as a difference, so the coins the player starts with do not matter.
    const int coins = keys::PlayerCoinsAmount.Get();
    s.ads->WatchRewardedAd("coins");
    EXPECT_TRUE(s.ads->rewardedInProgress) << c.name;
    EXPECT_FALSE(s.ads->IsRewardedLoaded()) << "not while a flow runs";
    // Long enough for the latest reward at 3.5 s and for the end of the window after a close at 2
    // s, so the flow is finished in every case.
    s.Seconds(6);
    EXPECT_EQ(keys::PlayerCoinsAmount.Get() - coins, c.paid ? 200 : 0) << c.name;
    EXPECT_EQ(s.analytics().CountEvents("RewardedAD"), c.paid ? 1 : 0) << c.name;
    if (c.paid) EXPECT_EQ(std::get<std::string>(s.analytics().LastEvent("RewardedAD")->params[0].value), "coins");
    EXPECT_FALSE(s.ads->rewardedInProgress);
    EXPECT_EQ(s.ads->rewardedReason, "");
    // Of the 6 s, about 4 lie after the close at 2 s. A clock reset at the opening would read
    // about 6 and fail here.
    EXPECT_LT(AdsManager::timeAfterLastInterstitial, 4.1f) << "a rewarded close resets the clock";
    EXPECT_EQ(Time::timeScale, 1.0f);
    ASSERT_TRUE(s.Until([&] { return s.ads->IsRewardedLoaded(); }, 2)) << "reloaded after the flow";
    (void)wallet;
  }
}

TEST(Rewarded, GemsPayTheirAmountAndRewardedButtonsShowIt) {
  AdsWorld s;
  s.SetAdTimes(0.2, 0.5);
  Make<GemsController>("Gems");
  s.StartReady();
  // Set after the start and before the ad, so the payment has to use the current value.
  AdsManager::gems_by_rewarded = 7;
  s.ads->WatchRewardedAd("gems");
  s.Seconds(3);
  EXPECT_EQ(keys::PlayerGemsAmount.Get(), 7);
  EXPECT_EQ(s.analytics().CountEvents("RewardedAD"), 1);
  // Another reason pays nothing but is still reported.
  ASSERT_TRUE(s.Until([&] { return s.ads->IsRewardedLoaded(); }, 2));
  s.ads->WatchRewardedAd("fuel");
  s.Seconds(3);
  EXPECT_EQ(keys::PlayerGemsAmount.Get(), 7);
  EXPECT_EQ(s.analytics().CountEvents("RewardedAD"), 2);
}

TEST(Rewarded, CallbacksReplaceThePaymentAndSendNoEvent) {
  for (bool earned : {true, false}) {
    AdsWorld s;
    // A negative reward time means the ad closes without ever paying, which is the cancelled path.
    s.SetAdTimes(earned ? 0.5 : -1, 1);
    s.StartReady();
    int granted = 0, cancelled = 0;
    EXPECT_TRUE(s.ads->TryShowRewardedAd([&] { ++granted; }, [&] { ++cancelled; }));
    // The refused call must not replace the callbacks of the running flow: had its callback been
    // taken, granted would grow by 10 instead of 1.
    EXPECT_FALSE(s.ads->TryShowRewardedAd([&] { granted += 10; }, nullptr)) << "one flow at a time";
    s.Seconds(3);
    EXPECT_EQ(granted, earned ? 1 : 0);
    EXPECT_EQ(cancelled, earned ? 0 : 1);
    EXPECT_EQ(s.analytics().CountEvents("RewardedAD"), 0);
  }
}

TEST(Rewarded, FailingToOpenResumesCancelsAndRetriesInFifteenSeconds) {
  AdsWorld s;
  s.localAds().QueueShowResult(AdFormat::Rewarded, false);
  s.StartReady();
  // Half speed serves two checks: the resume has to bring back 0.5 and not 1, and the retry has to
  // count real time, since 15.5 s are only about 7.75 s of game time.
  Time::timeScale = 0.5f;
  int cancelled = 0;
  // The call answers true because the flow did start; the failure to open comes later and reaches
  // the caller through the cancel callback. A null reward callback is accepted.
  ASSERT_TRUE(s.ads->TryShowRewardedAd(nullptr, [&] { ++cancelled; }));
  s.w.Frames(2);
  EXPECT_EQ(cancelled, 1);
  EXPECT_EQ(Time::timeScale, 0.5f);
  EXPECT_FALSE(s.ads->rewardedInProgress);
  const int loads = s.Loads(AdFormat::Rewarded);
  // 14.5 s is still short of the 15 s delay; one more second passes it.
  s.Seconds(14.5);
  EXPECT_EQ(s.Loads(AdFormat::Rewarded), loads);
  s.Seconds(1);
  EXPECT_EQ(s.Loads(AdFormat::Rewarded), loads + 1);
}

TEST(Rewarded, AskingWithoutAnAdKeepsTheReasonAndStartsALoad) {
  AdsWorld s;
  s.localAds().SetFormatScript(AdFormat::Rewarded, {{AdLoadOutcome::NoFill, AdLoadOutcome::Fill}});
  s.Start();
  // Waiting for the flag to fall as well makes sure that the failure has been handled and its
  // retry is pending before the ad is asked for.
  ASSERT_TRUE(s.Until([&] { return s.Loads(AdFormat::Rewarded) == 1 && !s.ads->rewardedLoadInProgress; }, 2));
  std::vector<bool> availability;
  // Subscribed after the failed load, so the list holds only the changes from the request onwards:
  // first false, then true once the retry has filled.
  s.ads->OnRewardedAvailabilityChanged.Subscribe([&](bool v) { availability.push_back(v); });
  s.ads->WatchRewardedAd("coins");
  EXPECT_EQ(s.ads->rewardedReason, "coins");
  EXPECT_FALSE(s.ads->rewardedInProgress);
  s.w.Frames(2);
  EXPECT_EQ(s.Loads(AdFormat::Rewarded), 1) << "the pending retry is not brought forward";
  // 16 s leaves room for the 15 s retry delay and the load itself.
  ASSERT_TRUE(s.Until([&] { return bool(s.ads->rewardedAd); }, 16));
  EXPECT_EQ(s.Loads(AdFormat::Rewarded), 2);
  EXPECT_EQ(s.ads->rewardedReason, "coins") << "kept until the next flow clears it";
  EXPECT_EQ(availability, (std::vector<bool>{false, true}));
}

// --- banner ---------------------------------------------------------------------------

TEST(Banner, LoadsHiddenWhenTheScreenDoesNotWantItAndFollowsTheWish) {
  AdsWorld s;
  // With the tutorial passed, the two tutorial switches no longer hold the banner back.
  keys::TutorialPassed.Set();
  // Served before the start, so that the manager's first configuration already allows the banner.
  LocalRemoteConfig::Current()->SetServedValues(R"({"banner_enable": true})");
  // Gives the adaptive width checked below: 1600 x 0.75 = 1200.
  Screen::SetResolution(1600, 720);
  s.Start();
  ASSERT_TRUE(s.Until([&] { return s.ads->bannerView != nullptr; }, 2));
  s.Seconds(0.5);
  auto* view = s.localAds().banners().at(0).get();
  EXPECT_TRUE(view->isLoaded());
  EXPECT_EQ(view->size().width, 1200) << "adaptive at 0.75 of the safe width";
  EXPECT_FALSE(view->isVisible()) << "bannerState is false at start";
  // A hidden banner takes no room on the screen although its height is already known; the offset
  // becomes that height only while the banner is visible.
  EXPECT_EQ(SafeArea::safeAreaOffsetBottom, 0.0f);
  EXPECT_GT(SafeArea::bannerHeight, 0.0f);

  // A screen that hides but keeps the wish, then one that follows it.
  GameObject* a = GameObject::Create("Shop");
  // Kept inactive while the component is added and configured, so that the activation below runs
  // with onEnable already set.
  a->SetActive(false);
  a->AddComponent<ShowHideBannerOnEnable>()->onEnable = bannerBehavior::Show;
  a->SetActive(true);
  EXPECT_TRUE(view->isVisible());
  EXPECT_EQ(SafeArea::safeAreaOffsetBottom, SafeArea::bannerHeight);
  GameObject* b = GameObject::Create("Map");
  b->SetActive(false);
  auto* onB = b->AddComponent<ShowHideBannerOnEnable>();
  // HideKeepState hides the view but leaves bannerState true. AccordingToState then reads that
  // state when the object is disabled, which brings the banner back.
  onB->onEnable = bannerBehavior::HideKeepState;
  onB->onDisable = bannerBehavior::AccordingToState;
  b->SetActive(true);
  EXPECT_FALSE(view->isVisible());
  EXPECT_TRUE(AdsManager::bannerState);
  EXPECT_EQ(SafeArea::safeAreaOffsetBottom, 0.0f);
  b->SetActive(false);
  EXPECT_TRUE(view->isVisible());
  EXPECT_EQ(SafeArea::safeAreaOffsetBottom, SafeArea::bannerHeight);

  // A later remote apply with the banner off hides it but keeps the wish.
  LocalRemoteConfig::Current()->SetServedValues(R"({"banner_enable": false})");
  // New values take three steps to arrive: fetch, activate, then apply. The frames in between give
  // the asynchronous steps time to finish.
  IRemoteConfig::Get().FetchAsync(0, nullptr);
  s.w.Frames(40);
  IRemoteConfig::Get().ActivateAsync(nullptr);
  s.w.Frames(10);
  s.ads->ApplyRemoteConfigData();
  EXPECT_FALSE(AdsManager::banner_enable);
  EXPECT_TRUE(AdsManager::bannerState);
  EXPECT_FALSE(view->isVisible());
  EXPECT_EQ(SafeArea::safeAreaOffsetBottom, 0.0f);
}

TEST(Banner, AFailedLoadAllowsALaterRequestAndHasNoTimedRetry) {
  AdsWorld s;
  keys::TutorialPassed.Set();
  s.localAds().SetFormatScript(AdFormat::Banner, {{AdLoadOutcome::NoFill, AdLoadOutcome::Fill}});
  LocalRemoteConfig::Current()->SetServedValues(R"({"banner_enable": true, "adaptive_banner": false})");
  // Capturing begins before the start, so the message of the first failed load is not missed.
  Log::Capture cap;
  s.Start();
  ASSERT_TRUE(s.Until([&] { return s.Loads(AdFormat::Banner) == 1; }, 2));
  s.Seconds(1);
  EXPECT_TRUE(cap.Contains("Banner view failed to load an ad with error : "));
  // The cleared flag is what lets the later request through.
  EXPECT_FALSE(s.ads->bannerRequestedOrCreated);
  // Four times the 15 s after which the other formats retry, and still no second load: a banner is
  // loaded again only on request.
  s.Seconds(60);
  EXPECT_EQ(s.Loads(AdFormat::Banner), 1);
  s.ads->TryRequestBannerAfterInit();
  s.Seconds(0.5);
  EXPECT_EQ(s.Loads(AdFormat::Banner), 2);
  // With adaptive_banner off, the newest view has the fixed height and not one derived from the
  // screen.
  EXPECT_EQ(s.localAds().banners().back()->size().height, 50) << "the standard size";
  EXPECT_TRUE(s.localAds().banners().back()->isLoaded());
}

TEST(Banner, BeforeTheTutorialIsPassedBothTutorialSwitchesAreNeeded) {
  // A passed tutorial is enough with both switches off. Before that, both switches together allow
  // the banner, and either one alone does not.
  const std::tuple<bool, bool, bool, bool> cases[] = {
      {true, false, false, false}, {false, true, true, false}, {false, false, true, false}, {false, true, false, false}};
  // passed, tutorial_ads_enable, tutorial_banner_enable -> allowed
  const bool expect[] = {true, true, false, false};
  // Walks expect in step with cases, so a new row needs its answer at the same position there.
  int i = 0;
  for (auto [passed, ads, banner, unused] : cases) {
    AdsWorld s;
    if (passed) keys::TutorialPassed.Set();
    AdsManager* m = s.Start();
    AdsManager::tutorial_ads_enable = ads;
    AdsManager::tutorial_banner_enable = banner;
    EXPECT_EQ(m->CanShowBannerInCurrentProgressState(), expect[i]) << i;
    ++i;
    (void)unused;
  }
}

}  // namespace
}  // namespace offroad
