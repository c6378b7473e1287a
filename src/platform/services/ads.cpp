/*
 * Simulates an ad service: each load takes its outcome from a queue, a repeating pattern or
 * chance, and its answer is posted after a delay. The interstitial and rewarded objects are thin
 * shells over a shared Core, which decides whether an ad may show, posts its events and times its
 * closing. The service's showing_ pointer lets one full-screen ad be open at a time. Ads and
 * banners may outlive the service, so they test a weak life token before using their owner
 * pointer.
 */
#include "platform/services/ads.h"

#include <algorithm>
#include <cmath>

#include "platform/core/statics.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/math/random.h"

namespace eng {
namespace {
detail::ServiceSlot<IAds, LocalAds> g_slot;
ENG_STATIC_RESET([] { g_slot.Set(nullptr); });

double Now() { return World::Get().clock().Now(); }
int Index(AdFormat f) { return int(f); }
}  // namespace

std::string AdError::ToString() const { return "Code: " + std::to_string(code) + ", Message: " + message; }

std::string ResponseInfo::ToString() const {
  return "{ ResponseId: " + responseId + ", Adapter: " + adapter + " }";
}

IAds& IAds::Get() { return g_slot.Get(); }
void IAds::Set(std::shared_ptr<IAds> instance) { g_slot.Set(std::move(instance)); }
LocalAds* LocalAds::Current() { return g_slot.AsLocal(); }

// --- full-screen ads -------------------------------------------------------------

struct LocalAds::Core : std::enable_shared_from_this<Core> {
  // A plain pointer, good only while ownerAlive has not expired; test Alive() before using it.
  LocalAds* owner = nullptr;
  std::weak_ptr<const int> ownerAlive;
  // Weak because the ad owns its Core, and a strong pointer back would keep both alive for ever.
  std::weak_ptr<FullScreenAd> self;
  AdFormat format = AdFormat::Interstitial;
  double loadedAt = 0;
  ResponseInfo response;
  bool shown = false, destroyed = false, open = false;

  bool Alive() const { return !ownerAlive.expired(); }

  bool CanShow() const {
    if (!Alive() || destroyed || shown) return false;
    if (owner->showing_) return false;
    // The age limit is exclusive: with expiresAfter 3600, an ad loaded at 100 can show until just
    // before 3700.
    return Now() - loadedAt < owner->profile_.expiresAfter;
  }

  // Posts an event of the ad to the next frame, unless it is destroyed by then.
  template <class F>
  void Emit(double delay, F f) {
    // The posted task keeps the Core alive but not the ad. If the game has dropped its last
    // pointer to the ad by then, the event is lost.
    auto core = shared_from_this();
    Services::PostAfter(delay, [core, f = std::move(f)] {
      auto ad = core->self.lock();
      if (ad && !core->destroyed) f(*ad);
    });
  }

  void Show(std::function<void(const Reward&)> onReward) {
    if (!Alive()) return;
    if (destroyed) {
      Log::Warning("Ads: Show on a destroyed ad ignored");
      return;
    }
    // Refused and failed shows count too, but not calls on a destroyed ad.
    ++owner->showCount_[Index(format)];
    if (!CanShow()) {
      Emit(0, [](FullScreenAd& ad) {
        if (ad.OnAdFullScreenContentFailed)
          ad.OnAdFullScreenContentFailed({kErrorNotReady, "The ad is not ready to be shown."});
      });
      return;
    }
    // Set before the draw, so an ad that fails to open is used up as well and a second Show
    // reports not ready.
    shown = true;
    if (!owner->DrawShow(format)) {
      Emit(0, [](FullScreenAd& ad) {
        if (ad.OnAdFullScreenContentFailed) ad.OnAdFullScreenContentFailed({kErrorShowFailed, "The ad failed to show."});
      });
      return;
    }
    open = true;
    // A strong pointer: the open ad goes on blocking others even if the game lets go of its
    // object.
    owner->showing_ = shared_from_this();
    const AdsDeviceProfile& p = owner->profile_;
    // Copied now because the event runs later, when the profile may have been replaced.
    const AdValue paid = p.paid;
    Emit(0, [paid](FullScreenAd& ad) {
      if (ad.OnAdFullScreenContentOpened) ad.OnAdFullScreenContentOpened();
      if (ad.OnAdImpressionRecorded) ad.OnAdImpressionRecorded();
      if (ad.OnAdPaid) ad.OnAdPaid(paid);
    });
    // The reward goes through Emit, so destroying or dropping the ad first loses it, while closing
    // the ad early does not. With the default profile it comes at 4 s and the close at 5 s.
    if (format == AdFormat::Rewarded && p.rewardAfter >= 0 && onReward) {
      const Reward reward = p.reward;
      Emit(p.rewardAfter, [reward, onReward](FullScreenAd&) { onReward(reward); });
    }
    if (p.closeAfter >= 0) {
      auto core = shared_from_this();
      // Posted directly, not through Emit: Close must run even when the ad object is gone, or
      // showing_ would stay set and block every later ad.
      Services::PostAfter(p.closeAfter, [core] { core->Close(); });
    }
  }

  // Runs on the main thread at the start of a frame.
  void Close() {
    // The timer and CloseShowingAd can both post a Close for the same ad; the second one ends
    // here, so the closed event fires once.
    if (!open) return;
    open = false;
    // Cleared before the closed handler runs, so that the handler can show the next ad at once.
    if (Alive() && owner->showing_.get() == this) owner->showing_.reset();
    auto ad = self.lock();
    if (ad && !destroyed && ad->OnAdFullScreenContentClosed) ad->OnAdFullScreenContentClosed();
  }

  // Frees the showing slot at once when the ad is open, and sends no closed event. A Close still
  // pending then finds open false and does nothing.
  void Destroy() {
    destroyed = true;
    if (open) {
      open = false;
      if (Alive() && owner->showing_.get() == this) owner->showing_.reset();
    }
  }
};

namespace {

class LocalInterstitial final : public InterstitialAd {
 public:
  explicit LocalInterstitial(std::shared_ptr<LocalAds::Core> core) : core_(std::move(core)) {}
  bool CanShowAd() const override { return core_->CanShow(); }
  void Destroy() override { core_->Destroy(); }
  ResponseInfo GetResponseInfo() const override { return core_->response; }
  void Show() override { core_->Show(nullptr); }

 private:
  std::shared_ptr<LocalAds::Core> core_;
};

class LocalRewarded final : public RewardedAd {
 public:
  explicit LocalRewarded(std::shared_ptr<LocalAds::Core> core) : core_(std::move(core)) {}
  bool CanShowAd() const override { return core_->CanShow(); }
  void Destroy() override { core_->Destroy(); }
  ResponseInfo GetResponseInfo() const override { return core_->response; }
  void Show(std::function<void(const Reward&)> onUserEarnedReward) override { core_->Show(std::move(onUserEarnedReward)); }

 private:
  std::shared_ptr<LocalAds::Core> core_;
};

}  // namespace

// --- LocalAds ----------------------------------------------------------------------

LocalAds::LocalAds() : rng_(std::make_unique<Rng>(0)) {}
LocalAds::~LocalAds() = default;

// Also restarts the random sequence from the profile's seed. Queued results, format scripts and
// pattern positions stay as they are.
void LocalAds::SetProfile(const AdsDeviceProfile& profile) {
  profile_ = profile;
  rng_->Seed(profile.seed);
}

void LocalAds::QueueLoadResult(AdFormat format, bool fills) { loadQueue_[Index(format)].push_back(fills); }
void LocalAds::QueueShowResult(AdFormat format, bool opens) { showQueue_[Index(format)].push_back(opens); }

bool LocalAds::Draw(double chance) {
  // Certain outcomes draw nothing, so a fixed profile leaves the sequence alone.
  if (chance >= 1) return true;
  // Written as a negation so that NaN counts as no chance, along with zero and negative values.
  if (!(chance > 0)) return false;
  // Dividing by 2^32 gives a value from 0 up to but not including 1; a chance of 0.25 succeeds for
  // draws below 1073741824.
  return double(rng_->NextU32()) / 4294967296.0 < chance;
}

void LocalAds::SetFormatScript(AdFormat format, AdFormatScript script) {
  formats_[Index(format)] = std::move(script);
  // A new script starts from its first outcome.
  patternAt_[Index(format)] = 0;
}

// Picks the outcome in order of priority: a queued result, then the format's pattern, then chance.
// A queued result does not advance the pattern.
AdLoadOutcome LocalAds::DrawLoad(AdFormat format) {
  const int i = Index(format);
  auto& q = loadQueue_[i];
  if (!q.empty()) {
    bool v = q.front();
    q.pop_front();
    return v ? AdLoadOutcome::Fill : AdLoadOutcome::NoFill;
  }
  const AdFormatScript& f = formats_[i];
  // The counter wraps by modulo: a pattern of Fill, NoFill gives Fill, NoFill, Fill for counts 0,
  // 1, 2.
  if (!f.pattern.empty()) return f.pattern[patternAt_[i]++ % f.pattern.size()];
  return Draw(f.fill.value_or(profile_.fill)) ? AdLoadOutcome::Fill : AdLoadOutcome::NoFill;
}

double LocalAds::LoadLatency(AdFormat format) const {
  return formats_[Index(format)].loadLatency.value_or(profile_.loadLatency);
}

bool LocalAds::DrawShow(AdFormat format) {
  auto& q = showQueue_[Index(format)];
  if (!q.empty()) {
    bool v = q.front();
    q.pop_front();
    return v;
  }
  // The chance is that of failing, so the draw is inverted; a queued value already means that the
  // ad opens.
  return !Draw(formats_[Index(format)].showFailure.value_or(profile_.showFailure));
}

void LocalAds::Initialize(std::function<void(const InitializationStatus&)> done) {
  ++initializeCount_;
  if (!profile_.initAnswers) return;
  // The callback uses this, so it is tied to life_ through Guard. The adapters are read when the
  // answer is given, not when Initialize is called.
  Services::PostAfter(profile_.initLatency, life_.Guard([this, done = std::move(done)] {
    initialized_ = true;
    if (done) done(InitializationStatus{profile_.adapters});
  }));
}

template <class Ad>
void LocalAds::Load(AdFormat format, const std::string& adUnitId,
                    std::function<void(std::shared_ptr<Ad>, std::optional<AdError>)> done) {
  // Recorded before the outcome is known, so invalid and never-answered requests are listed too.
  loadRequests_.push_back({format, adUnitId});
  std::optional<AdError> error;
  // An empty id fails before DrawLoad, so it uses up no queued result or pattern step.
  if (adUnitId.empty()) {
    error = AdError{kErrorInvalidRequest, "Invalid request: the ad unit id is empty."};
  } else {
    const AdLoadOutcome outcome = DrawLoad(format);
    if (outcome == AdLoadOutcome::Never) return;
    if (outcome == AdLoadOutcome::NoFill) error = AdError{kErrorNoFill, "No fill."};
  }
  // Numbered at the request, so latency cannot reorder ids. Errors take a number as well: after
  // one no-fill, the next ad is "local-2". Loads that never answer take none.
  const uint64_t responseNo = ++nextResponse_;
  Services::PostAfter(LoadLatency(format), life_.Guard([this, format, error, responseNo, done = std::move(done)] {
    if (error) {
      if (done) done(nullptr, error);
      return;
    }
    auto core = std::make_shared<Core>();
    core->owner = this;
    core->ownerAlive = life_.Watch();
    core->format = format;
    // Expiry counts from the answer, not from the request.
    core->loadedAt = Now();
    core->response = {"local-" + std::to_string(responseNo), profile_.adapters.empty() ? "" : profile_.adapters[0].name};
    std::shared_ptr<Ad> ad;
    if constexpr (std::is_same_v<Ad, InterstitialAd>)
      ad = std::make_shared<LocalInterstitial>(core);
    else
      ad = std::make_shared<LocalRewarded>(core);
    // The Core exists before its ad, so the link back is made here; without it Emit would find no
    // ad and drop every event.
    core->self = ad;
    if (done) done(std::move(ad), std::nullopt);
  }));
}

void LocalAds::LoadInterstitial(const std::string& adUnitId,
                                std::function<void(std::shared_ptr<InterstitialAd>, std::optional<AdError>)> done) {
  Load<InterstitialAd>(AdFormat::Interstitial, adUnitId, std::move(done));
}

void LocalAds::LoadRewarded(const std::string& adUnitId,
                            std::function<void(std::shared_ptr<RewardedAd>, std::optional<AdError>)> done) {
  Load<RewardedAd>(AdFormat::Rewarded, adUnitId, std::move(done));
}

int LocalAds::showCount(AdFormat format) const { return showCount_[Index(format)]; }
bool LocalAds::adShowing() const { return bool(showing_); }

// The close happens in a posted task, so adShowing() stays true until that task runs.
bool LocalAds::CloseShowingAd() {
  if (!showing_) return false;
  auto core = showing_;
  Services::PostAfter(0, [core] { core->Close(); });
  return true;
}

bool LocalAds::ClickShowingAd() {
  if (!showing_) return false;
  showing_->Emit(0, [](FullScreenAd& ad) {
    if (ad.OnAdClicked) ad.OnAdClicked();
  });
  return true;
}

void LocalAds::SetMediationConsentKey(std::string_view key, bool value) {
  mediation_.push_back({1, std::string(key), value ? "true" : "false"});
}
void LocalAds::SetMediationConsentFlag(int flag) { mediation_.push_back({2, "consent", std::to_string(flag)}); }
void LocalAds::SetMediationConsentObject(const std::map<std::string, std::string>& consent) {
  // One record per entry in key order; an empty map records nothing.
  for (const auto& [k, v] : consent) mediation_.push_back({3, k, v});
}
void LocalAds::SetMediationUsPrivacy(bool value) { mediation_.push_back({4, "us_privacy", value ? "true" : "false"}); }

std::shared_ptr<BannerView> LocalAds::CreateBanner(const std::string& adUnitId, AdSize size, AdPosition position) {
  auto banner = std::make_shared<LocalBannerView>(this, adUnitId, size, position);
  // Load locks self_ to keep the banner alive until its answer, so it must be set before the
  // banner is handed out. The list in banners_ also keeps destroyed banners.
  banner->self_ = banner;
  banners_.push_back(banner);
  return banner;
}

// --- banner ----------------------------------------------------------------------

LocalBannerView::LocalBannerView(LocalAds* owner, std::string adUnitId, AdSize size, AdPosition position)
    : owner_(owner), ownerAlive_(owner->life_.Watch()), adUnitId_(std::move(adUnitId)), size_(size), position_(position) {
  // Phone-sized anchored banners: about 15% of the width, within 50..90.
  if (size_.adaptive) size_.height = std::clamp(int(std::lround(size_.width * 0.15)), 50, 90);
}

// Scales the resolved height by the device density, or by 1 once the service is gone. An adaptive
// width of 360 gives height 54, so 108 pixels at density 2.
float LocalBannerView::GetHeightInPixels() const {
  const float density = ownerAlive_.expired() ? 1.0f : owner_->profile_.density;
  return float(size_.height) * density;
}

void LocalBannerView::Load() {
  if (destroyed_ || ownerAlive_.expired()) return;
  ++loadCount_;
  owner_->loadRequests_.push_back({AdFormat::Banner, adUnitId_});
  std::optional<AdError> error;
  // A width of zero or less is refused here too, again without using up a scripted outcome.
  if (adUnitId_.empty() || size_.width <= 0) {
    error = AdError{LocalAds::kErrorInvalidRequest, "Invalid request: empty ad unit id or bad size."};
  } else {
    const AdLoadOutcome outcome = owner_->DrawLoad(AdFormat::Banner);
    if (outcome == AdLoadOutcome::Never) return;
    if (outcome == AdLoadOutcome::NoFill) error = AdError{LocalAds::kErrorNoFill, "No fill."};
  }
  const uint64_t responseNo = ++owner_->nextResponse_;
  auto self = self_.lock();
  // Holds the banner itself and touches nothing of the service, so it can run after the service
  // has gone. A failed reload leaves loaded_ and response_ from an earlier success.
  Services::PostAfter(owner_->LoadLatency(AdFormat::Banner), [self, error, responseNo] {
    if (self->destroyed_) return;
    if (error) {
      if (self->OnBannerAdLoadFailed) self->OnBannerAdLoadFailed(*error);
      return;
    }
    self->loaded_ = true;
    self->response_ = {"local-" + std::to_string(responseNo), "LocalAdapter"};
    if (self->OnBannerAdLoaded) self->OnBannerAdLoaded();
  });
}

}  // namespace eng
