// The services' start-up: terms, analytics and remote values, consent and
// the ads service, in order, on local services.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/log/log.h"
#include "player_car/vehicle_upgrade_and_setup.h"
#include "services_fixture.h"

namespace offroad {
namespace {
using namespace eng;
using offroad::testing::AdsWorld;

// Drives the ads manager from its first frame to loaded ads and checks the order of the chain:
// terms, analytics and remote values, consent, ads service, first loads. Each test scripts the
// local services before calling Start, because the manager begins as soon as it is created. It
// then advances frames of 0.02 s and reads flags on the manager, counters on the services and the
// static settings that the remote values fill. Time limits matter: a wait of ten real seconds
// forces the ads to start without remote values, so tests of the normal path stay below it.
TEST(StartUp, FirstStartWaitsForTheTermsThenRunsTheChainInOrder) {
  AdsWorld s;
  // Undoes the automatic acceptance that AdsWorld sets up, so the dialog stays open until Accept.
  LocalTermsDialog::Current()->SetAutoAccept(false);
  s.Start(true);
  EXPECT_TRUE(ITermsDialog::Get().IsVisible());
  // Twice the ten seconds after which missing remote values are given up on, so this also shows
  // that the wait does not begin before the terms are accepted.
  s.Seconds(20);
  // Nothing of the chain before the terms are closed, whatever asks for an ad.
  EXPECT_FALSE(s.ads->IsRewardedLoaded());
  EXPECT_FALSE(s.ads->WatchInterstitialAd());
  // Gives anything the two ad calls might have set off time to reach the counters.
  s.Seconds(1);
  EXPECT_EQ(LocalConsent::Current()->updateCount(), 0);
  EXPECT_EQ(LocalRemoteConfig::Current()->fetchCount(), 0);
  EXPECT_EQ(s.localAds().initializeCount(), 0);
  EXPECT_TRUE(s.localAds().loadRequests().empty());
  EXPECT_FALSE(AdsManager::IsAnalyticsInitialized);
  EXPECT_EQ(LocalTermsDialog::Current()->lastTermsUrl(), s.ads->termsUrl);

  ASSERT_TRUE(LocalTermsDialog::Current()->Accept());
  s.w.Frames(1);
  EXPECT_EQ(keys::FirstStart.Get(), 1);
  EXPECT_TRUE(s.ads->termsAccepted);
  // Five seconds is less than the ten-second fallback, so the ads must have come up by the normal
  // path.
  ASSERT_TRUE(s.Until([&] { return s.ads->mobileAdsInitFinished; }, 5));
  EXPECT_TRUE(AdsManager::IsAnalyticsInitialized);
  EXPECT_TRUE(s.ads->remoteConfigInitPassed);
  EXPECT_EQ(LocalRemoteConfig::Current()->fetchCount(), 1);
  EXPECT_EQ(LocalRemoteConfig::Current()->lastCacheExpiration(), 12 * 3600);
  EXPECT_EQ(LocalConsent::Current()->updateCount(), 1);
  EXPECT_FALSE(LocalConsent::Current()->lastParams()->tagForUnderAgeOfConsent);
  EXPECT_EQ(s.localAds().initializeCount(), 1);
  ASSERT_TRUE(s.Until([&] { return s.ads->interstitial && s.ads->rewardedAd; }, 2));
  // One load of each kind: the early calls while the dialog was open left no extra request behind.
  EXPECT_EQ(s.Loads(AdFormat::Interstitial), 1);
  EXPECT_EQ(s.Loads(AdFormat::Rewarded), 1);
  EXPECT_EQ(s.Loads(AdFormat::Banner), 0) << "banner_enable is off by default";
}

TEST(StartUp, LaterStartsSkipTheDialogAndDebugModeUsesTestUnitsAndNoCache) {
  AdsWorld s;
  // Has to be stored before Start, as start-up reads it when it picks the ad units and the cache
  // time.
  PlayerPrefs::SetInt("DebugMode", 1);
  s.Start();
  EXPECT_EQ(LocalTermsDialog::Current()->showCount(), 0);
  EXPECT_TRUE(s.ads->analyticsInitStarted) << "the analytics check starts at once";
  ASSERT_TRUE(s.Until([&] { return s.ads->interstitial && s.ads->rewardedAd; }, 5));
  EXPECT_EQ(LocalRemoteConfig::Current()->lastCacheExpiration(), 0);
  // rfind with position 0 matches only at the start of the text, so this tests for a prefix.
  for (const auto& r : s.localAds().loadRequests()) EXPECT_EQ(r.adUnitId.rfind("test-", 0), 0u) << r.adUnitId;
}

TEST(StartUp, RemoteConfigurationThatNeverAnswersStillStartsTheAdsAfterTenRealSeconds) {
  AdsWorld s;
  auto script = LocalRemoteConfig::Current()->fetchScript();
  script.answers = false;
  LocalRemoteConfig::Current()->SetFetchScript(script);
  s.Start();
  // These frames let the chain reach its wait before game time is frozen.
  s.w.Frames(3);
  Time::timeScale = 0;  // the wait is in real time
  // 490 frames, with the three above, make 9.86 s: just short of ten, so consent must not have
  // been asked for yet.
  s.Seconds(9.8);
  EXPECT_EQ(LocalConsent::Current()->updateCount(), 0);
  EXPECT_FALSE(s.ads->forcedPreAdsInit);
  // About 0.14 s of the wait is left, then the ads service takes 0.1 s to start; one second covers
  // both.
  ASSERT_TRUE(s.Until([&] { return s.ads->mobileAdsInitFinished; }, 1));
  EXPECT_TRUE(s.ads->forcedPreAdsInit);
  EXPECT_FALSE(s.ads->remoteConfigInitPassed);
  // With no answer from the server, the settings stay at their built-in defaults.
  EXPECT_EQ(AdsManager::coins_by_rewarded, 200);
  EXPECT_EQ(AdsManager::timed_interstitial_timer, 30);
}

TEST(StartUp, AnalyticsUnavailableStartsTheAdsAtOnceOnDefaults) {
  AdsWorld s;
  LocalRemoteConfig::Current()->SetDependencyStatus(DependencyStatus::UnavailableMissing);
  Log::Capture cap;
  s.Start();
  // One second is far below the ten-second fallback, so a failed dependency check must go on to
  // the ads directly and not wait for a fetch.
  ASSERT_TRUE(s.Until([&] { return s.ads->mobileAdsInitFinished; }, 1));
  EXPECT_TRUE(cap.Contains("UnavailableMissing"));
  EXPECT_FALSE(AdsManager::IsAnalyticsInitialized);
  EXPECT_EQ(LocalRemoteConfig::Current()->fetchCount(), 0);
}

// The fetch's outcomes, each with values waiting on the server.
TEST(StartUp, FetchOutcomes) {
  // "applied" says that the remote step finished, not that new values came. After an error or a
  // throttled fetch it is true while coins stay at 200; only a success brings the served 350.
  struct Case {
    FetchFailureReason failure;
    bool answers;
    bool applied;
    int coins;
  };
  const Case cases[] = {
      {FetchFailureReason::None, true, true, 350},        // success: the fetched values
      {FetchFailureReason::Error, true, true, 200},       // failure: the values held (the defaults)
      {FetchFailureReason::Throttled, true, true, 200},   // throttled: likewise
      {FetchFailureReason::None, false, false, 200},      // pending for ever: nothing applied
  };
  for (const Case& c : cases) {
    AdsWorld s;
    LocalRemoteConfig::FetchScript f;
    f.failure = c.failure;
    f.answers = c.answers;
    LocalRemoteConfig::Current()->SetFetchScript(f);
    LocalRemoteConfig::Current()->SetServedValues(R"({"coins_by_rewarded": 350, "banner_enable": true})");
    PlayerPrefs::SetInt("DebugMode", 1);
    Log::Capture cap;
    s.Start();
    // Long enough for a fetch that answers and well short of ten seconds, so the pending case is
    // seen still waiting.
    s.Seconds(1);
    EXPECT_EQ(s.ads->remoteConfigInitPassed, c.applied) << int(c.failure);
    EXPECT_EQ(AdsManager::coins_by_rewarded, c.coins);
    // Follows "applied" and not the fetch result: the step that applies the values runs after a
    // failed fetch too.
    EXPECT_EQ(VehicleUpgradeAndSetup::updateFuelMultiplicator, c.applied);
    if (c.failure == FetchFailureReason::Throttled) EXPECT_TRUE(cap.Contains("Fetch throttled until "));
    if (c.failure == FetchFailureReason::Error) EXPECT_TRUE(cap.Contains("Fetch failed for unknown reason"));
    if (!c.answers) EXPECT_FALSE(cap.Contains("Remote data loaded"));
  }
}

// Integers are truncated to 32 bits as the service reads them; a reward
// that comes out negative falls back to its default.
TEST(StartUp, RemoteValuesAreConvertedAndRewardsNeverGoNegative) {
  AdsWorld s;
  // 4294967303 is 2^32 + 7 and keeps 7 in its low 32 bits. 4294967096 is 2^32 - 200 and becomes
  // -200, which a reward may not be, so the default of 200 takes its place; gems of -3 fall back
  // to 5 in the same way.
  LocalRemoteConfig::Current()->SetServedValues(R"({
    "interstitial_timer": 4294967303, "coins_by_rewarded": 4294967096, "gems_by_rewarded": -3,
    "cross_promo_frequency": -2, "fuel_multiplicator": 1.25, "general_volume": 0.8,
    "teleport_available": false, "map_ads": true, "ads_volume_mode": 2})");
  Log::Capture cap;
  s.Start();
  ASSERT_TRUE(s.Until([&] { return s.ads->remoteConfigInitPassed; }, 2));
  EXPECT_EQ(AdsManager::interstitial_timer, 7) << "truncated, not clamped";
  EXPECT_EQ(AdsManager::coins_by_rewarded, 200) << "4294967096 truncates to -200";
  EXPECT_EQ(AdsManager::gems_by_rewarded, 5);
  EXPECT_TRUE(cap.Contains("coins_by_rewarded = -200 is negative"));
  EXPECT_EQ(AdsManager::cross_promo_frequency, -2) << "kept; the promotion rule reads it as 1";
  EXPECT_FLOAT_EQ(AdsManager::fuel_multiplicator, 1.25f);
  EXPECT_FALSE(AdsManager::teleport_available);
  EXPECT_TRUE(AdsManager::map_ads);
  // A first volume comes from the remote value and the listener follows it.
  EXPECT_FLOAT_EQ(keys::GeneralVolume.Get(), 0.8f);
  EXPECT_FLOAT_EQ(AudioListener::volume, 0.8f);
  EXPECT_FLOAT_EQ(keys::MusicVolume.Get(), 0.4f);
  // The mute is handed to the ads service, so it is checked only once that service has started.
  ASSERT_TRUE(s.Until([&] { return s.ads->mobileAdsInitFinished; }, 2));
  EXPECT_EQ(s.localAds().appMuted(), std::optional<bool>(true)) << "ads_volume_mode 2 mutes the ads";
}

TEST(StartUp, AStoredVolumeStaysAndNewPlayerIsSentOnceWhileFewSecondsArePlayed) {
  struct Case {
    int played;
    int oldPlayer;
    bool sent;
  };
  // The limit is strict: 119 seconds played still counts as new and 120 does not. A player already
  // marked as old is left out however little was played.
  const Case cases[] = {{0, 0, true}, {119, 0, true}, {120, 0, false}, {10, 1, false}};
  for (const Case& c : cases) {
    AdsWorld s;
    // Stored before Start, so the served 0.9 must lose to it, in the key as well as in the
    // listener.
    keys::GeneralVolume.Set(0.2f);
    keys::TotalTimePlayed.Set(c.played);
    keys::OldPlayer.Set(c.oldPlayer);
    LocalRemoteConfig::Current()->SetServedValues(R"({"general_volume": 0.9, "ads_volume_mode": 1})");
    s.Start();
    ASSERT_TRUE(s.Until([&] { return s.ads->mobileAdsInitFinished; }, 2));
    EXPECT_FLOAT_EQ(keys::GeneralVolume.Get(), 0.2f);
    EXPECT_FLOAT_EQ(AudioListener::volume, 0.2f);
    EXPECT_EQ(s.localAds().appVolume(), std::optional<float>(0.2f)) << "ads_volume_mode 1: the general volume";
    EXPECT_EQ(s.analytics().CountEvents("NewPlayer"), c.sent ? 1 : 0) << c.played;
    // Sending the event also sets the mark, and the {10, 1} case shows that a marked player sends
    // nothing on a later start.
    EXPECT_EQ(keys::OldPlayer.Get(), c.sent ? 1 : c.oldPlayer);
  }
}

// Consent signals start denied and turn granted only on an obtained or
// not-required answer; the ads start only when ads may be requested, else
// the request is tried again every 30 real seconds.
TEST(StartUp, ConsentOutcomes) {
  // The first three flags set up the consent service, the last two are the expected result. In
  // these four cases ads start exactly when consent is granted.
  struct Case {
    const char* name;
    bool required, formGives, updateFails;
    bool adsStart, granted;
  };
  const Case cases[] = {
      {"not required", false, true, false, true, true},
      {"obtained", true, true, false, true, true},
      {"dismissed", true, false, false, false, false},
      {"update fails", false, true, true, false, false},
  };
  for (const Case& c : cases) {
    AdsWorld s;
    LocalConsent& consent = *LocalConsent::Current();
    consent.SetRegion(c.required, false);
    consent.SetFormGivesConsent(c.formGives);
    if (c.updateFails) consent.SetUpdateMode(LocalConsent::UpdateMode::Fail);
    Log::Capture cap;
    s.Start();
    // Two frames are enough for analytics to start but not for the consent answer, so the initial
    // denied state can be seen.
    s.w.Frames(2);
    ASSERT_TRUE(AdsManager::IsAnalyticsInitialized) << c.name;
    EXPECT_EQ(s.analytics().consent().at(AnalyticsConsentType::AdStorage), AnalyticsConsent::Denied)
        << c.name << ": denied until consent is answered";
    s.Seconds(2);
    EXPECT_EQ(s.ads->mobileAdsInitFinished, c.adsStart) << c.name;
    const AnalyticsConsent want = c.granted ? AnalyticsConsent::Granted : AnalyticsConsent::Denied;
    // All four signals move together; none may stay behind at its starting value.
    for (auto t : {AnalyticsConsentType::AdStorage, AnalyticsConsentType::AnalyticsStorage,
                   AnalyticsConsentType::AdUserData, AnalyticsConsentType::AdPersonalization})
      EXPECT_EQ(s.analytics().consent().at(t), want) << c.name;
    EXPECT_EQ(s.analytics().userProperties().at(IAnalytics::kUserPropertyAllowAdPersonalizationSignals),
              c.granted ? "true" : "false");
    const auto& med = s.localAds().mediationConsent();
    ASSERT_FALSE(med.empty());
    const std::string last = med.back().value;  // network 4, US privacy
    EXPECT_EQ(last, c.granted ? "true" : "false") << c.name;
    if (c.updateFails) EXPECT_TRUE(cap.Contains("Consent info update failed"));
    if (!c.adsStart) {
      const int asked = consent.updateCount();
      // With the two seconds above this makes about 29 s, just inside the 30 s pause. The two
      // seconds after it pass that mark once, and the next retry would be due only near 60 s.
      s.Seconds(27);
      EXPECT_EQ(consent.updateCount(), asked) << "one retry, 30 s later";
      s.Seconds(2);
      EXPECT_EQ(consent.updateCount(), asked + 1) << c.name;
      EXPECT_EQ(s.localAds().initializeCount(), 0);
    }
  }
}

TEST(StartUp, PrivacyOptionsAfterTheSettingsTermsDialog) {
  AdsWorld s;
  LocalConsent::Current()->SetRegion(false, true);
  // Only one error is queued: the first dialog meets it, and the second finds the form working.
  // That is why the form counts as shown once.
  LocalConsent::Current()->QueuePrivacyFormError({7, "Form unavailable."});
  s.Start();
  ASSERT_TRUE(s.Until([&] { return s.ads->mobileAdsInitFinished; }, 2));
  Log::Capture cap;
  s.ads->ShowTermsOfServiceDialog(true);
  // The fixture accepts the terms at once, so a few frames are enough to get from the dialog to
  // the privacy form.
  s.w.Frames(3);
  EXPECT_TRUE(cap.Contains("Privacy options form error: 7. Form unavailable."));
  s.ads->ShowTermsOfServiceDialog(true);
  s.w.Frames(3);
  EXPECT_TRUE(cap.Contains("Privacy options form closed."));
  EXPECT_EQ(LocalConsent::Current()->privacyFormShownCount(), 1);
  EXPECT_EQ(LocalConsent::Current()->updateCount(), 1) << "the settings' dialog asks no new consent";
}

}  // namespace
}  // namespace offroad
