#pragma once
// The long-lived services component: it starts the outside services in a
// fixed order (terms of service on the very first start, analytics and the
// remote tuning values, consent, the ads service) and then owns the ads: one
// bottom banner, interstitials after player actions, and rewarded ads that pay
// coins or gems or run a caller's callbacks. A full-screen ad pauses the game.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/core/signal.h"

namespace eng {
class BannerView;
class InterstitialAd;
class RewardedAd;
struct FormError;
struct InitializationStatus;
}  // namespace eng

namespace offroad {

class AdsManager : public eng::Behaviour {
 public:
  static inline eng::Ref<AdsManager> obj;
  // The analytics service is ready; the cloud sync sends user properties only then.
  static inline bool IsAnalyticsInitialized = false;

  // Remote tuning values, named as their keys; they hold the defaults until
  // the service delivers values.
  static inline int ads_volume_mode = 0;  // 0 leave ad audio, 1 general volume, 2 muted
  static inline int interstitial_timer = 0;
  static inline int timed_interstitial_timer = 30;
  static inline int cross_promo_frequency = 3;
  static inline float fuel_multiplicator = 1.0f;
  static inline bool tutorial_ads_enable = true;
  static inline int tutorial_interstitial_timer = 30;
  static inline bool tutorial_banner_enable = false;
  static inline int coins_by_rewarded = 200;
  static inline int gems_by_rewarded = 5;
  static inline bool testdrive_available = false;
  static inline bool banner_enable = false;
  static inline bool adaptive_banner = true;
  static inline bool navigation_arrows = true;
  static inline bool teleport_available = true;
  static inline bool map_ads = false;
  static inline float general_volume = 0.5f;
  static inline float music_volume = 0.4f;

  // The current screen wants the banner.
  static inline bool bannerState = false;
  // Unscaled seconds since the last interstitial impression, rewarded close
  // or promotion panel close.
  static inline float timeAfterLastInterstitial = 0;
  static constexpr float ForcedAdsInitDelay = 10;

  eng::Signal<bool> OnRewardedAvailabilityChanged;
  std::shared_ptr<eng::BannerView> bannerView;
  std::shared_ptr<eng::InterstitialAd> interstitial;
  std::shared_ptr<eng::RewardedAd> rewardedAd;

  bool test = false;  // the test ad units
  std::string rewardedReason;
  int notReadyCount = 0;
  int adsCounter = 0;
  bool termsAccepted = false;
  bool analyticsInitStarted = false;
  bool analyticsInitFinished = false;
  bool preAdsStageReady = false;
  bool remoteConfigInitStarted = false;
  bool remoteConfigInitPassed = false;
  bool forcedPreAdsInit = false;
  bool consentFlowInProgress = false;
  bool mobileAdsInitStarted = false;
  bool mobileAdsInitFinished = false;
  bool interstitialLoadInProgress = false;
  bool rewardedLoadInProgress = false;
  bool bannerRequestedOrCreated = false;
  bool rewardedInProgress = false;
  bool rewardGrantedDuringCurrentShow = false;
  std::function<void()> rewardedGrantedCallback;
  std::function<void()> rewardedCancelledOrFailedCallback;
  float beforeAdsInitTimer = 0;

  // Settings.
  std::string termsUrl = "https://offroad.example/terms";
  std::string privacyUrl = "https://offroad.example/privacy";
  std::string bannerAdUnitId = "offroad-banner";
  std::string interstitialAdUnitId = "offroad-interstitial";
  std::string rewardedAdUnitId = "offroad-rewarded";
  std::string testBannerAdUnitId = "test-banner";
  std::string testInterstitialAdUnitId = "test-interstitial";
  std::string testRewardedAdUnitId = "test-rewarded";

  void Awake() override;
  void Update() override;

  // --- start-up ---
  void ShowTermsOfServiceDialog(bool reset);
  void TermsOfServiceDialogClosed();
  void AfterTermsAccepted();
  void StartAnalyticsInitialization();
  void SetRemoteConfigDefaults();
  void FetchDataAsync();
  void FetchComplete(bool completed);
  void ApplyRemoteConfigData();
  void RequestConsent(bool reset);
  void ResetConsent() { RequestConsent(true); }
  void OnConsentInfoUpdated(const std::optional<eng::FormError>& error);
  void InitAd();
  void HandleInitCompleteAction(const eng::InitializationStatus& status);
  // The general-volume slider closed: ad audio follows it in mode 1.
  void ApplyAdsVolume();

  // --- ads ---
  bool WatchInterstitialAd();
  void TimedInterstitialShow();
  void WatchRewardedAd(const std::string& reason);
  bool TryShowRewardedAd(std::function<void()> onRewardGranted, std::function<void()> onCancelledOrFailed);
  bool IsRewardedLoaded();
  void CreateAndLoadInterstitial();
  void CreateAndLoadRewardedAd();
  void TryEnsureInterstitialLoaded();
  void TryEnsureRewardedLoaded();
  void ShowBanner();
  void HideBanner(bool keepState);
  void CloseProAd();
  void PauseGameForAd();
  void ResumeGameAfterAd();
  void GetReward();
  bool CanShowBannerInCurrentProgressState() const;
  void TryRequestBannerAfterInit();
  void RequestBanner();
  static std::string GetInterstitialIntervalBucket(float seconds);
  // Silences the game ahead of a rewarded request (the currency buttons do);
  // the level heard before is what the ad's resume brings back.
  void MuteForAd();
  // Brings back what MuteForAd silenced when no ad took over.
  void RestoreMuteIfNoAd();
  bool adPauseActive() const { return adPause_.has_value(); }

  void DebugLog(const std::string& text) const;

  template <class V>
  void Visit(V& v) {
    v.field("termsUrl", termsUrl);
    v.field("privacyUrl", privacyUrl);
    v.field("bannerAdUnitId", bannerAdUnitId);
    v.field("interstitialAdUnitId", interstitialAdUnitId);
    v.field("rewardedAdUnitId", rewardedAdUnitId);
    v.field("testBannerAdUnitId", testBannerAdUnitId);
    v.field("testInterstitialAdUnitId", testInterstitialAdUnitId);
    v.field("testRewardedAdUnitId", testRewardedAdUnitId);
    v.method("TimedInterstitialShow", &AdsManager::TimedInterstitialShow);
    v.method("WatchInterstitialAd", &AdsManager::WatchInterstitialAd);
    v.method("ShowBanner", &AdsManager::ShowBanner);
    v.method("HideBanner", &AdsManager::HideBanner);
    v.method("CloseProAd", &AdsManager::CloseProAd);
    v.method("ResetConsent", &AdsManager::ResetConsent);
    v.method("ShowTermsOfServiceDialog", &AdsManager::ShowTermsOfServiceDialog);
    v.method("ApplyAdsVolume", &AdsManager::ApplyAdsVolume);
  }

 private:
  struct PausedState {
    float timeScale;
    float volume;
  };
  eng::Routine RequestConsentWithDelay(float delay);
  eng::Routine RequestInterstitialWithDelay(float delay);
  eng::Routine CreateAndLoadRewardedAdWithDelay(float delay);
  eng::Routine FinalizeRewardedClose();
  void ScheduleConsent(float delay);
  void ScheduleInterstitialLoad(float delay);
  void ScheduleRewardedLoad(float delay);
  void AfterConsentAnswer();
  void ApplyConsentSignals();
  void RegisterInterstitialEventHandlers();
  void RegisterRewardedEventHandlers();
  void ListenToBannerEvents();
  void HandleRewardGranted();
  void ClearRewardedFlowState();
  void SetRewardedAvailability(bool value);
  void SetAdBlockPanelVisible(bool visible);
  void ShowProOfferAfterInterstitialIfNeeded();
  bool ShowProPanel();
  void SetSafeAreaOffsetBottom(float pixels);

  eng::RoutineHandle consentStep_, interstitialLoadStep_, rewardedLoadStep_;
  std::optional<PausedState> adPause_;  // what held before the ad paused the game
  std::optional<float> volumeBeforeMute_;
  float lastResumedTimeScale_ = 1;
  bool consentAsked_ = false;
};

}  // namespace offroad
