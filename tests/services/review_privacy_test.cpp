// The review prompt, achievements, the iOS bridge, the store links, the
// rewarded currency buttons and the privacy screen.
#include <gtest/gtest.h>

#include <chrono>

#include "persistence/base64.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/render/screen.h"
#include "platform/services/games_service.h"
#include "platform/services/in_app_review.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "services/achievements.h"
#include "services/game_center_achievements_bridge.h"
#include "services/in_app_review_controller.h"
#include "services/optout_privacy_manager.h"
#include "services/pro_version_link.h"
#include "services/pro_ad.h"
#include "services/watch_ad_for_reward.h"
#include "services_fixture.h"
#include "shell/gems_controller.h"
#include "shell/main_game_manager.h"

namespace offroad {
namespace {
using namespace eng;
using namespace std::chrono_literals;
using offroad::testing::AdsWorld;
using offroad::testing::Make;

std::string Code(std::chrono::system_clock::time_point t) { return std::to_string(InAppReviewController::EncodeUtc(t)); }

TEST(Review, TheDateCodeIsTicksSinceYearOneWithTheUtcKind) {
  const auto unixEpoch = std::chrono::system_clock::time_point{};
  // 1970-01-01 is 621355968000000000 ticks after year 1; UTC sets bit 62.
  EXPECT_EQ(InAppReviewController::EncodeUtc(unixEpoch), 621355968000000000LL | (1LL << 62));
  const auto t = World::Get().clock().UtcNow();
  const auto back = InAppReviewController::DecodeUtc(InAppReviewController::EncodeUtc(t));
  ASSERT_TRUE(back.has_value());
  // A tick is 100 ns, so a finer clock reading may lose its last digits on the way through the
  // code; anything under a microsecond counts as equal.
  EXPECT_LT(std::chrono::abs(*back - t), 1us);
  // The top two bits hold the kind. In -1 every bit is set, which gives kind 3.
  EXPECT_FALSE(InAppReviewController::DecodeUtc(int64_t(-1)).has_value()) << "kind 3 is no date";
  // The kind here is the valid UTC one, so only the range can reject it: the lower 62 bits give
  // about 4.6e18 ticks, while year 9999 ends near 3.16e18.
  EXPECT_FALSE(InAppReviewController::DecodeUtc((1LL << 62) | ((1LL << 62) - 1)).has_value()) << "past year 9999";
}

TEST(Review, CooldownOfSevenDaysAndStoredTextsThatAreNoDate) {
  eng::testing::ScopedWorld w;
  auto* review = Make<InAppReviewController>("InAppReviewController");
  const auto now = World::Get().clock().UtcNow();
  struct Case {
    const char* name;
    std::optional<std::string> stored;
    bool passed;
  };
  // The limit is inclusive: 6 d 23 h still blocks and exactly 7 d passes. Text that can't be read
  // as a date counts as no earlier attempt. A date 300 days ahead passes too; by plain subtraction
  // it would be -300 days old and would block the prompt for 307 days.
  const Case cases[] = {
      {"missing", std::nullopt, true},
      {"6 d 23 h", Code(now - 24h * 7 + 1h), false},
      {"exactly 7 d", Code(now - 24h * 7), true},
      {"not a number", std::string("yesterday"), true},
      {"a number but no date", std::to_string(int64_t(-1)), true},
      {"in the future", Code(now + 24h * 300), true},
  };
  for (const Case& c : cases) {
    // The previous case's RequestReview wrote this key, so it is cleared before the case stores
    // its own text or none.
    PlayerPrefs::DeleteKey(InAppReviewController::LastAttemptKey);
    if (c.stored) PlayerPrefs::SetString(InAppReviewController::LastAttemptKey, *c.stored);
    EXPECT_EQ(review->IsCooldownPassed(), c.passed) << c.name;
    if (c.passed) {
      // The next attempt overwrites what was stored, and then holds for seven days.
      review->RequestReview();
      const std::string stored = PlayerPrefs::GetString(InAppReviewController::LastAttemptKey, "");
      const auto at = InAppReviewController::DecodeUtc(std::stoll(stored));
      ASSERT_TRUE(at.has_value()) << c.name;
      EXPECT_LT(std::chrono::abs(*at - World::Get().clock().UtcNow()), 1ms) << c.name;
      EXPECT_FALSE(review->IsCooldownPassed()) << c.name;
      // Lets the flow just started run out. A request made while one is running is ignored, so the
      // next passing case would not get its new date stored.
      w.Frames(3);
    }
  }
}

TEST(Review, TheFlowFlagClearsOnEveryWayOut) {
  struct Case {
    ReviewErrorCode request, launch;
    const char* log;
    int shown;
  };
  // One row for each way out: both steps succeed, the request fails so nothing is launched, and
  // the launch itself fails. Only the first counts as a prompt shown.
  const Case cases[] = {
      {ReviewErrorCode::NoError, ReviewErrorCode::NoError, "InAppReview flow finished (success status).", 1},
      {ReviewErrorCode::NetworkError, ReviewErrorCode::NoError, "InAppReview Request failed: NetworkError", 0},
      {ReviewErrorCode::NoError, ReviewErrorCode::Other, "InAppReview Launch failed: Other", 0},
  };
  for (const Case& c : cases) {
    eng::testing::ScopedWorld w;
    LocalInAppReview& svc = *LocalInAppReview::Current();
    // The delay keeps the flow open across frames, so the flag can be seen set and the second
    // RequestReview falls inside the running flow.
    svc.SetLatency(0.2);
    svc.QueueRequestResult(c.request);
    svc.QueueLaunchResult(c.launch);
    auto* review = Make<InAppReviewController>("InAppReviewController");
    Log::Capture cap;
    review->RequestReview();
    EXPECT_TRUE(review->isReviewFlowRunning());
    EXPECT_TRUE(PlayerPrefs::HasKey(InAppReviewController::LastAttemptKey)) << "recorded before the flow";
    review->RequestReview();  // ignored while it runs
    // 60 frames of 0.02 s are 1.2 s, enough for a request and a launch of 0.2 s each.
    w.Frames(60);
    EXPECT_FALSE(review->isReviewFlowRunning());
    EXPECT_TRUE(cap.Contains(c.log)) << c.log;
    // Still one, although RequestReview was called twice.
    EXPECT_EQ(svc.requestCount(), 1);
    EXPECT_EQ(svc.shownCount(), c.shown);
  }
  // Stopped half-way: the flag still clears.
  eng::testing::ScopedWorld w;
  // Five seconds is far longer than the test runs, so the flow is certain to be waiting when it is
  // stopped.
  LocalInAppReview::Current()->SetLatency(5);
  auto* review = Make<InAppReviewController>("InAppReviewController");
  review->RequestReview();
  // No frame runs between the stop and the check, so the flag has to clear as the routine is torn
  // down, not on a later update.
  review->StopAllRoutines();
  EXPECT_FALSE(review->isReviewFlowRunning());
}

TEST(Review, TheTutorialsEndAsksOnceAndASecondCopyGoes) {
  eng::testing::ScopedWorld w;
  keys::GasStationPassed.Set();
  auto* review = Make<InAppReviewController>("InAppReviewController");
  auto* copy = Make<InAppReviewController>("Copy");
  // The duplicate's object is gone only after a frame, while Instance keeps pointing at the first
  // copy.
  w.Frames(1);
  EXPECT_EQ(InAppReviewController::Instance(), review);
  EXPECT_EQ(GameObject::Find("Copy"), nullptr) << "the second copy removes its object";
  (void)copy;
  auto* mgm = Make<MainGameManager>("MainGameManager");
  w.Frames(1);
  mgm->EndTutorial();
  // The second call must not lead to a second request; the count is read after five frames, so a
  // late one would show.
  mgm->EndTutorial();
  w.Frames(5);
  EXPECT_EQ(LocalInAppReview::Current()->requestCount(), 1);
}

// The call sites are tested where they are (the shop, the car service, the
// finish line); here, that the iOS names follow the Android ones.
TEST(Achievements, TheIosIdentifiersAreTheAndroidOnesWithTheirPrefix) {
  EXPECT_EQ(GameCenterAchievements::CarPurchaseAchievementId(), "grp." + Achievements::carPurchaseId);
}

TEST(Achievements, TheIosBridgeFailsEveryRequestAndParsesReplies) {
  eng::testing::ScopedWorld w;
  std::string authError;
  // The callback runs before the call returns: no frame passes before authError is read.
  GameCenterAchievementsBridge::AuthenticateIfNeeded([&](bool ok, const std::string& e) {
    EXPECT_FALSE(ok);
    authError = e;
  });
  EXPECT_EQ(authError, GameCenterAchievementsBridge::kUnavailable);
  ASSERT_NE(GameObject::Find(GameCenterAchievementsBridge::kObjectName), nullptr);
  GameCenterAchievementsBridge::Initialize();  // once
  // Starts true so that the check fails if the callback is not called at all.
  bool reported = true;
  GameCenterAchievementsBridge::ReportAchievementPercent("x", 50, [&](bool ok, const std::string&) { reported = ok; });
  EXPECT_FALSE(reported);

  auto b64 = [](const std::string& s) {
    return Base64::Encode(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(s.data()), s.size()));
  };
  std::vector<NativeResponse> got;
  auto pend = [&](const std::string& id) {
    // Puts the callback straight into the table, as if a request with this id had been sent and
    // were waiting for its reply.
    GameCenterAchievementsBridge::PendingRequests[id] = [&](const NativeResponse& r) { got.push_back(r); };
  };
  Log::Capture cap;
  pend("1");
  // Neither the empty message nor the four-field one may answer or drop request 1; the well-formed
  // message further down still finds it waiting.
  GameCenterAchievementsBridge::HandleNativeMessage("");
  GameCenterAchievementsBridge::HandleNativeMessage("load|1|1|" + b64("p"));  // four fields
  EXPECT_TRUE(cap.Contains("Malformed Game Center bridge message: load|1|1|"));
  EXPECT_TRUE(got.empty());
  // A full reply has five fields split by bars: the call, the request id, 1 or 0 for success, then
  // the payload and the error, both in Base64.
  GameCenterAchievementsBridge::HandleNativeMessage("load|1|1|" + b64("{\"items\":[]}") + "|");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(got[0].success);
  EXPECT_EQ(got[0].payload, "{\"items\":[]}");
  EXPECT_FALSE(got[0].error.has_value()) << "an empty error is none";
  EXPECT_EQ(GameCenterAchievementsBridge::PendingRequests.count("1"), 0u) << "removed once answered";
  GameCenterAchievementsBridge::HandleNativeMessage("load|1|1||");  // no longer pending
  EXPECT_EQ(got.size(), 1u);
  // Six bars: the rest stays in the fifth field, which then is no Base64.
  pend("2");
  // Cut at the first four bars, this gives report, 2, 0, an empty payload and "YQ==|x". The bar is
  // not a Base64 character, so decoding fails, yet the request is still answered, just without an
  // error text.
  GameCenterAchievementsBridge::HandleNativeMessage("report|2|0||" + b64("a") + "|x");
  ASSERT_EQ(got.size(), 2u);
  EXPECT_FALSE(got[1].success);
  EXPECT_FALSE(got[1].error.has_value());
  EXPECT_TRUE(cap.Contains("Failed to decode Game Center bridge payload: "));
  pend("3");
  GameCenterAchievementsBridge::HandleNativeMessage("report|3|0||" + b64("denied"));
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[2].error, std::optional<std::string>("denied"));
}

TEST(Promotion, StoreLinksAndTheRateButton) {
  eng::testing::ScopedWorld w;
  GameObject* ios = GameObject::Create("AppStoreBadge");
  GameObject* android = GameObject::Create("PlayMarketBadge");
  // Both badges start the wrong way round, so the component has to switch each of them when it
  // wakes.
  android->SetActive(false);
  auto* link = Make<ProVersionLink>("ProVersionLink", [&](ProVersionLink& l) {
    l.appStoreBadge = ios;
    l.playMarketBadge = android;
  });
  EXPECT_FALSE(ios->activeSelf());
  EXPECT_TRUE(android->activeSelf());
  link->RateGame();
  EXPECT_TRUE(keys::GameRated.IsSet());
  link->OpenProVersionLink();
  // Rating and the pro link each open a page, and here both use the same Android address, hence
  // the two equal entries.
  EXPECT_EQ(Application::openedURLs, (std::vector<std::string>{link->proVersionAndroid, link->proVersionAndroid}));
}

TEST(Promotion, ClosingThePanelHidesItAndResumes) {
  AdsWorld s;
  keys::GasStationPassed.Set();
  // Created hidden, so the panel is visible later only because WatchInterstitialAd showed it.
  GameObject* promo = GameObject::Create("ProAdAfterInterstitial");
  promo->SetActive(false);
  auto* proAd = promo->AddComponent<ProAd>();
  Make<MainGameManager>("MainGameManager", [&](MainGameManager& m) { m.proAdAfterInterstitial = promo; });
  s.localAds().SetFormatScript(AdFormat::Interstitial, {{AdLoadOutcome::NoFill}});
  s.Start();
  s.Seconds(1);
  keys::AdAvailable.Set();
  ASSERT_TRUE(s.ads->WatchInterstitialAd()) << "the promotion in place of a missing ad";
  EXPECT_TRUE(promo->activeSelf());
  // The promotion pauses the game as it opens, so CloseAd has to restore the time scale as well as
  // hide the panel.
  EXPECT_EQ(Time::timeScale, 0.0f);
  proAd->CloseAd();
  EXPECT_FALSE(promo->activeSelf());
  EXPECT_EQ(Time::timeScale, 1.0f);
}

// The buttons silence the game before asking; a request that shows nothing
// gives the volume back.
TEST(RewardedButtons, ShowTheAmountAndARefusedRequestKeepsTheSound) {
  AdsWorld s;
  s.localAds().SetFormatScript(AdFormat::Rewarded, {{AdLoadOutcome::NoFill}});
  s.Start();
  s.Seconds(1);
  // Set after start-up has run, because applying the remote values writes this same static and
  // would put it back to 200.
  AdsManager::coins_by_rewarded = 250;
  GameObject* label = GameObject::Create("Amount");
  Text* amount = label->AddComponent<Text>();
  auto* button = Make<WatchAdForReward>("RewardedCoinsButton", [&](WatchAdForReward& b) {
    b.coins = true;
    b.value = amount;
  });
  EXPECT_EQ(amount->text, "250");
  AudioListener::volume = 0.6f;
  button->WatchRewardedNow();
  EXPECT_FLOAT_EQ(AudioListener::volume, 0.6f);
  EXPECT_FALSE(s.ads->rewardedInProgress);
}

TEST(RewardedButtons, TheVolumeBeforeTheMuteComesBackAfterTheAd) {
  AdsWorld s;
  // The ad pays after 0.5 s and closes after 1 s, so the three seconds below cover both.
  s.SetAdTimes(0.5, 1);
  Make<GemsController>("Gems");
  s.StartReady();
  auto* button = Make<WatchAdForReward>("RewardedGemsButton", [](WatchAdForReward& b) { b.gems = true; });
  // A level other than full volume, to show that the earlier value returns and not simply 1.
  AudioListener::volume = 0.45f;
  button->WatchRewardedNow();
  EXPECT_TRUE(s.ads->rewardedInProgress);
  EXPECT_EQ(AudioListener::volume, 0.0f);
  s.Seconds(3);
  EXPECT_FLOAT_EQ(AudioListener::volume, 0.45f);
  EXPECT_EQ(keys::PlayerGemsAmount.Get(), 5);
}

TEST(Privacy, OptingOutStopsCollectionAndDisablesTheButton) {
  AdsWorld s;
  GameObject* panel = GameObject::Create("PrivacyPanel");
  panel->SetActive(false);
  auto* privacy = panel->AddComponent<OptoutPrivacyManager>();
  GameObject* b = GameObject::Create("OptOutButton");
  privacy->optOutButton = b->AddComponent<Button>();
  privacy->optOutButtonText = b->AddComponent<Text>();
  // Shown only now that the button and its text are wired, so the first enable already finds them.
  panel->SetActive(true);
  EXPECT_TRUE(privacy->optOutButton->interactable);
  privacy->OptOut();
  EXPECT_TRUE(keys::OptOutRequested.IsSet());
  EXPECT_FALSE(s.analytics().collectionEnabled());
  EXPECT_FALSE(privacy->optOutButton->interactable);
  EXPECT_EQ(privacy->optOutButtonText->color, privacy->disabledButtonColor);
  s.analytics().LogEvent("Anything");
  // The event is still recorded locally, but marked as not sent.
  EXPECT_FALSE(s.analytics().LastEvent("Anything")->sent);
  privacy->RequestPlayerData();
  EXPECT_EQ(Application::openedURLs.back(), privacy->playerDataRequestUrl);

  // The analytics start of the next run keeps collection off.
  s.Start();
  s.w.Frames(3);
  ASSERT_TRUE(AdsManager::IsAnalyticsInitialized);
  EXPECT_FALSE(s.analytics().collectionEnabled());
}

}  // namespace
}  // namespace offroad
