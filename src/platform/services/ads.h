#pragma once
// The advertising service: start-up, app audio, interstitial and rewarded
// ads, one bottom banner, and the consent calls of the mediation networks.
//
// Every answer and event runs on the main thread on a later frame. Events
// are plain callbacks the game sets on the ad object (one handler each);
// a destroyed ad fires nothing more.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/services.h"

namespace eng {

class Rng;

struct AdError {
  int code = 0;
  std::string message;
  std::string ToString() const;  // "Code: 3, Message: No fill."
};

// What an impression earned.
struct AdValue {
  int64_t valueMicros = 0;
  std::string currencyCode;
};

struct AdapterStatus {
  std::string name;
  bool ready = false;
  std::string description;
};

struct InitializationStatus {
  std::vector<AdapterStatus> adapters;
};

struct ResponseInfo {
  std::string responseId;
  std::string adapter;
  std::string ToString() const;
};

struct Reward {
  std::string type;
  double amount = 0;
};

class FullScreenAd {
 public:
  virtual ~FullScreenAd() = default;
  // False once shown, destroyed or expired, or while another ad is open.
  virtual bool CanShowAd() const = 0;
  virtual void Destroy() = 0;
  virtual ResponseInfo GetResponseInfo() const = 0;

  std::function<void(const AdValue&)> OnAdPaid;
  std::function<void()> OnAdImpressionRecorded;
  std::function<void()> OnAdClicked;
  std::function<void()> OnAdFullScreenContentOpened;
  std::function<void()> OnAdFullScreenContentClosed;
  std::function<void(const AdError&)> OnAdFullScreenContentFailed;
};

class InterstitialAd : public FullScreenAd {
 public:
  virtual void Show() = 0;
};

class RewardedAd : public FullScreenAd {
 public:
  // The reward may be earned before or after the close event.
  virtual void Show(std::function<void(const Reward&)> onUserEarnedReward) = 0;
};

// Sizes are in density-independent units; the service turns them into pixels.
struct AdSize {
  int width = 320;
  int height = 50;
  bool adaptive = false;
  static AdSize Banner() { return {320, 50, false}; }
  // Full width banner whose height the service picks for this width.
  static AdSize AnchoredAdaptive(int width) { return {width, 0, true}; }
};

enum class AdPosition { Top, Bottom };

class BannerView {
 public:
  virtual ~BannerView() = default;
  virtual void Load() = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void Destroy() = 0;
  virtual float GetHeightInPixels() const = 0;
  virtual ResponseInfo GetResponseInfo() const = 0;

  std::function<void()> OnBannerAdLoaded;
  std::function<void(const AdError&)> OnBannerAdLoadFailed;
  std::function<void(const AdValue&)> OnAdPaid;
  std::function<void()> OnAdImpressionRecorded;
  std::function<void()> OnAdClicked;
  std::function<void()> OnAdFullScreenContentOpened;
  std::function<void()> OnAdFullScreenContentClosed;
};

enum class AdFormat { Interstitial, Rewarded, Banner };

// What one load of an ad comes to: an ad, a no-fill error, or no answer at
// all (a request lost on a dead network).
enum class AdLoadOutcome { Fill, NoFill, Never };

// One format's behaviour on top of the device profile.
struct AdFormatScript {
  std::vector<AdLoadOutcome> pattern;  // outcomes of successive loads, repeated; empty: by chance
  std::optional<double> fill;          // chance a load fills; the profile's when unset
  std::optional<double> loadLatency;   // real seconds; the profile's when unset
  std::optional<double> showFailure;   // chance a Show fails to open; the profile's when unset
};

class IAds {
 public:
  virtual ~IAds() = default;

  virtual void Initialize(std::function<void(const InitializationStatus&)> done) = 0;
  virtual void SetAppVolume(float volume) = 0;  // 0..1
  virtual void SetAppMuted(bool muted) = 0;

  // Exactly one of ad and error is set, as far as this service goes.
  virtual void LoadInterstitial(const std::string& adUnitId,
                                std::function<void(std::shared_ptr<InterstitialAd>, std::optional<AdError>)> done) = 0;
  virtual void LoadRewarded(const std::string& adUnitId,
                            std::function<void(std::shared_ptr<RewardedAd>, std::optional<AdError>)> done) = 0;
  // A new banner is visible: it appears once loaded unless hidden first.
  virtual std::shared_ptr<BannerView> CreateBanner(const std::string& adUnitId, AdSize size, AdPosition position) = 0;

  // The mediation networks' consent calls, one shape per network.
  virtual void SetMediationConsentKey(std::string_view key, bool value) = 0;  // network 1: named keys
  virtual void SetMediationConsentFlag(int flag) = 0;                         // network 2
  virtual void SetMediationConsentObject(const std::map<std::string, std::string>& consent) = 0;  // network 3
  virtual void SetMediationUsPrivacy(bool value) = 0;                         // network 4: US privacy

  static IAds& Get();
  static void Set(std::shared_ptr<IAds> instance);
};

// How the local ads behave on a given device; tests and the headless game
// set it.
struct AdsDeviceProfile {
  double fill = 1.0;           // chance a load fills (when nothing is queued)
  double loadLatency = 0.5;    // real seconds from a load to its answer
  double initLatency = 0.2;    // real seconds from Initialize to its answer
  bool initAnswers = true;     // false: Initialize never answers
  double showFailure = 0.0;    // chance a Show fails to open (when nothing is queued)
  double closeAfter = 5.0;     // real seconds an opened ad stays open; < 0: until CloseShowingAd()
  double rewardAfter = 4.0;    // real seconds from opening to the reward; < 0: never
  double expiresAfter = 3600;  // real seconds a loaded full-screen ad can be shown
  float density = 2.0f;        // pixels per size unit
  Reward reward{"coins", 1};
  AdValue paid{1000, "USD"};
  std::vector<AdapterStatus> adapters{{"LocalAdapter", true, "Ready."}};
  uint32_t seed = 0;  // of the ads' own random source, so ads do not shift the game's
};

class LocalBannerView;

class LocalAds : public IAds {
 public:
  static constexpr int kErrorInvalidRequest = 1;
  static constexpr int kErrorNoFill = 3;
  static constexpr int kErrorShowFailed = 4;
  static constexpr int kErrorNotReady = 5;

  struct LoadRequest {
    AdFormat format;
    std::string adUnitId;
  };
  struct MediationConsentCall {
    int network;  // 1..4
    std::string key;
    std::string value;
  };

  LocalAds();
  ~LocalAds() override;

  void Initialize(std::function<void(const InitializationStatus&)> done) override;
  void SetAppVolume(float volume) override { appVolume_ = volume; }
  void SetAppMuted(bool muted) override { appMuted_ = muted; }
  void LoadInterstitial(const std::string& adUnitId,
                        std::function<void(std::shared_ptr<InterstitialAd>, std::optional<AdError>)> done) override;
  void LoadRewarded(const std::string& adUnitId,
                    std::function<void(std::shared_ptr<RewardedAd>, std::optional<AdError>)> done) override;
  std::shared_ptr<BannerView> CreateBanner(const std::string& adUnitId, AdSize size, AdPosition position) override;
  void SetMediationConsentKey(std::string_view key, bool value) override;
  void SetMediationConsentFlag(int flag) override;
  void SetMediationConsentObject(const std::map<std::string, std::string>& consent) override;
  void SetMediationUsPrivacy(bool value) override;

  // --- scripting ---
  void SetProfile(const AdsDeviceProfile& profile);
  const AdsDeviceProfile& profile() const { return profile_; }
  // Outcomes of the next loads / shows of a format, used once each in order
  // before the profile's chances.
  void QueueLoadResult(AdFormat format, bool fills);
  void QueueShowResult(AdFormat format, bool opens);
  void SetFormatScript(AdFormat format, AdFormatScript script);
  const AdFormatScript& formatScript(AdFormat format) const { return formats_[int(format)]; }
  // Acts on the open full-screen ad; false when none is open.
  bool CloseShowingAd();
  bool ClickShowingAd();

  // --- record ---
  int initializeCount() const { return initializeCount_; }
  bool initialized() const { return initialized_; }
  std::optional<float> appVolume() const { return appVolume_; }
  std::optional<bool> appMuted() const { return appMuted_; }
  const std::vector<LoadRequest>& loadRequests() const { return loadRequests_; }
  int showCount(AdFormat format) const;  // Show calls
  bool adShowing() const;
  const std::vector<MediationConsentCall>& mediationConsent() const { return mediation_; }
  const std::vector<std::shared_ptr<LocalBannerView>>& banners() const { return banners_; }

  static LocalAds* Current();

  struct Core;  // shared by the local ad objects

 private:
  friend class LocalBannerView;
  AdLoadOutcome DrawLoad(AdFormat format);
  bool DrawShow(AdFormat format);
  double LoadLatency(AdFormat format) const;
  bool Draw(double chance);
  template <class Ad>
  void Load(AdFormat format, const std::string& adUnitId,
            std::function<void(std::shared_ptr<Ad>, std::optional<AdError>)> done);

  AdsDeviceProfile profile_;
  std::unique_ptr<Rng> rng_;
  std::deque<bool> loadQueue_[3], showQueue_[3];
  AdFormatScript formats_[3];
  size_t patternAt_[3] = {0, 0, 0};
  int initializeCount_ = 0;
  bool initialized_ = false;
  std::optional<float> appVolume_;
  std::optional<bool> appMuted_;
  std::vector<LoadRequest> loadRequests_;
  int showCount_[3] = {0, 0, 0};
  std::shared_ptr<Core> showing_;
  uint64_t nextResponse_ = 0;
  std::vector<MediationConsentCall> mediation_;
  std::vector<std::shared_ptr<LocalBannerView>> banners_;
  detail::ServiceLife life_;
};

class LocalBannerView : public BannerView {
 public:
  LocalBannerView(LocalAds* owner, std::string adUnitId, AdSize size, AdPosition position);
  void Load() override;
  void Show() override { visible_ = true; }
  void Hide() override { visible_ = false; }
  void Destroy() override { destroyed_ = true; }
  float GetHeightInPixels() const override;
  ResponseInfo GetResponseInfo() const override { return response_; }

  const std::string& adUnitId() const { return adUnitId_; }
  AdSize size() const { return size_; }  // height resolved for adaptive sizes
  AdPosition position() const { return position_; }
  bool isVisible() const { return visible_; }
  bool isLoaded() const { return loaded_; }
  bool isDestroyed() const { return destroyed_; }
  int loadCount() const { return loadCount_; }

 private:
  LocalAds* owner_;
  std::weak_ptr<const int> ownerAlive_;
  std::weak_ptr<LocalBannerView> self_;
  friend class LocalAds;
  std::string adUnitId_;
  AdSize size_;
  AdPosition position_;
  bool visible_ = true;
  bool loaded_ = false;
  bool destroyed_ = false;
  int loadCount_ = 0;
  ResponseInfo response_;
};

}  // namespace eng
