/*
 * Takes the game's ads from first launch to display: terms dialog, analytics, remote settings,
 * consent, ads start, then interstitial, rewarded and banner ads. Start-up is a chain of callbacks
 * in which one step starts the next; Update adds a time limit, after which consent is asked even
 * if the remote settings haven't arrived. Flags on the manager keep a step from overlapping
 * itself, and delayed steps are routines whose handle is held until they fire. Full-screen ads and
 * the promotion panel freeze time and sound through one saved state, put back on close or failure.
 * Callbacks that need the manager hold a Ref and test it first, because an answer can come after
 * it is gone.
 */
#include "services/ads_manager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>

#include "platform/audio/audio.h"
#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/render/screen.h"
#include "platform/services/ads.h"
#include "platform/services/analytics.h"
#include "platform/services/consent.h"
#include "platform/services/remote_config.h"
#include "platform/services/terms_dialog.h"
#include "platform/store/player_prefs.h"
#include "player_car/vehicle_upgrade_and_setup.h"
#include "shell/coins_controller.h"
#include "shell/gems_controller.h"
#include "shell/core/keys.h"
#include "shell/main_game_manager.h"
#include "shell/core/persistent.h"
#include "shell/core/show.h"
#include "world/safe_area.h"

namespace offroad {
using namespace eng;

namespace {

// Tells which type stands behind the untyped pointer in RemoteField, and so which cast and which
// config reader are used.
enum class Kind { Int, Bool, Float };
// Ties one remote key to the static variable it fills. The kind must match the variable's declared
// type, since writes go through a cast the compiler cannot check.
struct RemoteField {
  const char* key;
  Kind kind;
  // Addresses of static members, so they stay valid without any manager existing and the table can
  // be constant.
  void* field;
  double def;  // the class's start value (whole numbers and bools are exact)
};

// In the order the defaults are registered.
const RemoteField kRemoteFields[] = {
    {"ads_volume_mode", Kind::Int, &AdsManager::ads_volume_mode, 0},
    {"interstitial_timer", Kind::Int, &AdsManager::interstitial_timer, 0},
    {"timed_interstitial_timer", Kind::Int, &AdsManager::timed_interstitial_timer, 30},
    {"cross_promo_frequency", Kind::Int, &AdsManager::cross_promo_frequency, 3},
    {"fuel_multiplicator", Kind::Float, &AdsManager::fuel_multiplicator, 1.0},
    {"tutorial_ads_enable", Kind::Bool, &AdsManager::tutorial_ads_enable, 1},
    {"tutorial_interstitial_timer", Kind::Int, &AdsManager::tutorial_interstitial_timer, 30},
    {"tutorial_banner_enable", Kind::Bool, &AdsManager::tutorial_banner_enable, 0},
    {"coins_by_rewarded", Kind::Int, &AdsManager::coins_by_rewarded, 200},
    {"gems_by_rewarded", Kind::Int, &AdsManager::gems_by_rewarded, 5},
    {"testdrive_available", Kind::Bool, &AdsManager::testdrive_available, 0},
    {"banner_enable", Kind::Bool, &AdsManager::banner_enable, 0},
    {"adaptive_banner", Kind::Bool, &AdsManager::adaptive_banner, 1},
    {"navigation_arrows", Kind::Bool, &AdsManager::navigation_arrows, 1},
    {"teleport_available", Kind::Bool, &AdsManager::teleport_available, 1},
    {"map_ads", Kind::Bool, &AdsManager::map_ads, 0},
    {"general_volume", Kind::Float, &AdsManager::general_volume, 0.5},
    {"music_volume", Kind::Float, &AdsManager::music_volume, 0.4},
};

// Puts the default of each table row back into its variable, so a new setting needs only a row in
// the table to take part in the reset.
void ResetRemoteValues() {
  for (const auto& f : kRemoteFields) {
    switch (f.kind) {
      case Kind::Int: *static_cast<int*>(f.field) = int(f.def); break;
      case Kind::Bool: *static_cast<bool*>(f.field) = f.def != 0; break;
      case Kind::Float: *static_cast<float*>(f.field) = float(f.def); break;
    }
  }
}

// These statics belong to no single manager, so destroying one does not clear them; they are reset
// here as a group.
ENG_STATIC_RESET([] {
  AdsManager::obj = nullptr;
  AdsManager::IsAnalyticsInitialized = false;
  AdsManager::bannerState = false;
  AdsManager::timeAfterLastInterstitial = 0;
  ResetRemoteValues();
});

// The order the values are read back in.
const char* const kReadOrder[] = {
    "ads_volume_mode",     "timed_interstitial_timer", "interstitial_timer", "cross_promo_frequency",
    "fuel_multiplicator",  "tutorial_ads_enable",      "tutorial_interstitial_timer", "tutorial_banner_enable",
    "coins_by_rewarded",   "gems_by_rewarded",         "testdrive_available", "banner_enable",
    "adaptive_banner",     "navigation_arrows",        "teleport_available",  "map_ads",
    "general_volume",      "music_volume"};

// Compares by text, not by pointer. Returns null for an unknown key, and ApplyRemoteConfigData
// uses the result directly, so a name added to kReadOrder needs a row in kRemoteFields as well.
const RemoteField* FieldOf(const char* key) {
  for (const auto& f : kRemoteFields)
    if (std::string_view(f.key) == key) return &f;
  return nullptr;
}

// Shortens the six decimals of std::to_string for the log: 0.5 goes from "0.500000" to "0.5", and
// 200 from "200.000000" through "200." to "200".
std::string FloatText(double v) {
  std::string s = std::to_string(v);
  while (s.size() > 1 && s.back() == '0') s.pop_back();
  // The dot stops the loop above, which is why the zeros of a whole number such as 200 survive.
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// Seconds between consent requests while ads may not be requested yet.
constexpr float kConsentRetry = 30;
// Seconds to wait after a failed load or a failed show, so that a lasting failure does not turn
// into a stream of requests.
constexpr float kLoadRetry = 15;
// Show attempts one loaded interstitial may refuse before it is thrown away and loaded anew.
constexpr int kNotReadyLimit = 5;
// Twelve hours in seconds, 43200: how old fetched settings may be before a fetch goes to the
// service again.
constexpr double kFetchCache = 12 * 3600;

// Reads the stored key on each call, so a change made while the game runs affects logging and
// fetching at once; the test flag is refreshed only in Awake and AfterTermsAccepted.
bool DebugModeStored() { return keys::DebugMode.Get() == 1; }

// Unknown and still-required statuses both count as not granted.
bool ConsentGranted() {
  const ConsentStatus s = IConsent::Get().GetConsentStatus();
  return s == ConsentStatus::Obtained || s == ConsentStatus::NotRequired;
}

}  // namespace

ENG_REGISTER_COMPONENT(AdsManager);

void AdsManager::DebugLog(const std::string& text) const {
  if (DebugModeStored()) Log::Info(text);
}

// --- start-up -------------------------------------------------------------------

void AdsManager::Awake() {
  // A copy that fails to claim the single persistent place stops here, before it can start a
  // second chain of dialogs and service calls.
  if (!ClaimPersistentInstance(this)) return;
  test = DebugModeStored();
  // A nonzero value was stored when the terms dialog was closed in an earlier run, so the dialog
  // is skipped.
  if (keys::FirstStart.Get() != 0)
    AfterTermsAccepted();
  else
    ShowTermsOfServiceDialog(false);
}

// The reset flag only decides what closing the dialog leads to: the consent reset, or the normal
// start-up that records the acceptance.
void AdsManager::ShowTermsOfServiceDialog(bool reset) {
  ITermsDialog& dialog = ITermsDialog::Get();
  // A call while the dialog is up is dropped, which leaves the first caller's close action in
  // place.
  if (dialog.IsVisible()) return;
  Ref<AdsManager> self(this);
  dialog.Show(termsUrl, privacyUrl, [self, reset] {
    if (!self) return;
    if (reset)
      self->ResetConsent();
    else
      self->TermsOfServiceDialogClosed();
  });
}

void AdsManager::TermsOfServiceDialogClosed() {
  // Stored and saved before start-up goes on, so a game closed during the ads start does not ask
  // for the terms again.
  keys::FirstStart.Set(1);
  PlayerPrefs::Save();
  AfterTermsAccepted();
}

// Opens the gate that Update and RequestConsent wait on. The timer restarts here, so the
// forced-start delay counts from the acceptance and not from the launch.
void AdsManager::AfterTermsAccepted() {
  beforeAdsInitTimer = 0;
  termsAccepted = true;
  // Cleared before analytics starts, because the callbacks of that step set it; clearing it
  // afterwards could wipe out an answer that came at once.
  preAdsStageReady = false;
  forcedPreAdsInit = false;
  // Debug mode can only switch test ads on here; a test flag that is already set stays set.
  if (DebugModeStored()) test = true;
  StartAnalyticsInitialization();
}

void AdsManager::ApplyConsentSignals() {
  // Granted only once the consent service says so; until then, denied.
  const bool granted = ConsentGranted();
  // The consent answer and analytics can arrive in either order. Analytics is skipped until it is
  // up, and StartAnalyticsInitialization calls this method again at that point.
  if (IsAnalyticsInitialized) {
    const AnalyticsConsent c = granted ? AnalyticsConsent::Granted : AnalyticsConsent::Denied;
    IAnalytics& a = IAnalytics::Get();
    a.SetUserProperty(IAnalytics::kUserPropertyAllowAdPersonalizationSignals, granted ? "true" : "false");
    a.SetConsent({{AnalyticsConsentType::AdStorage, c},
                  {AnalyticsConsentType::AnalyticsStorage, c},
                  {AnalyticsConsentType::AdUserData, c},
                  {AnalyticsConsentType::AdPersonalization, c}});
  }
  // The ads side gets its signals whether or not analytics is up, and a refusal is passed on just
  // as a grant is.
  IAds& ads = IAds::Get();
  ads.SetMediationConsentKey("gdpr.consent", granted);
  ads.SetMediationConsentKey("privacy.consent", granted);
  ads.SetMediationConsentFlag(granted ? 1 : 0);
  ads.SetMediationConsentObject({{"gdpr_consent_available", granted ? "true" : "false"}, {"gdpr", "1"}});
  ads.SetMediationUsPrivacy(granted);
}

// Checks the service dependencies, then brings up analytics and remote settings. The started flag
// blocks a second call while the check runs, the finished flag blocks it afterwards.
void AdsManager::StartAnalyticsInitialization() {
  if (analyticsInitStarted || analyticsInitFinished) return;
  analyticsInitStarted = true;
  Ref<AdsManager> self(this);
  IRemoteConfig::Get().CheckAndFixDependenciesAsync([self](DependencyStatus status) {
    if (!self) return;
    AdsManager& m = *self;
    m.analyticsInitStarted = false;
    if (status == DependencyStatus::Available) {
      m.analyticsInitFinished = true;
      // Must be set before ApplyConsentSignals, which leaves out its analytics part while this is
      // false.
      IsAnalyticsInitialized = true;
      m.ApplyConsentSignals();
      // A player who asked to opt out stays out of collection.
      IAnalytics::Get().SetAnalyticsCollectionEnabled(!keys::OptOutRequested.IsSet());
      // The fetch chain is entered once: not while it runs, and not after its values have been
      // applied.
      if (!m.remoteConfigInitStarted && !m.remoteConfigInitPassed) {
        m.remoteConfigInitStarted = true;
        m.SetRemoteConfigDefaults();
      }
    } else {
      Log::Error(std::string("Could not resolve all analytics dependencies: ") + DependencyStatusName(status));
      // A failed check is final for this manager: marked finished, it is not tried again.
      m.analyticsInitFinished = true;
      // No remote settings will come on this path, so the gate is opened here and Update can go on
      // to consent with the values already in the fields.
      m.preAdsStageReady = true;
    }
  });
}

// Hands the table's defaults to the service so that GetValue has an answer for each key without a
// successful fetch. The fetch begins in the completion callback, once the defaults are in place.
void AdsManager::SetRemoteConfigDefaults() {
  std::vector<std::pair<std::string, RemoteConfigValue>> defaults;
  for (const auto& f : kRemoteFields) {
    switch (f.kind) {
      case Kind::Int: defaults.emplace_back(f.key, int64_t(f.def)); break;
      case Kind::Bool: defaults.emplace_back(f.key, f.def != 0); break;
      // Rounded to float first so the registered default equals what the field holds: 0.4 becomes
      // about 0.400000006 in both places.
      case Kind::Float: defaults.emplace_back(f.key, double(float(f.def))); break;
    }
  }
  Ref<AdsManager> self(this);
  IRemoteConfig::Get().SetDefaultsAsync(std::move(defaults), [self] {
    if (!self) return;
    self->DebugLog("RemoteConfig configured");
    self->FetchDataAsync();
  });
}

void AdsManager::FetchDataAsync() {
  Ref<AdsManager> self(this);
  // Debug mode passes 0, which makes the service ignore cached settings, so a changed value shows
  // on the next start.
  IRemoteConfig::Get().FetchAsync(DebugModeStored() ? 0 : kFetchCache, [self](bool completed) {
    if (self) self->FetchComplete(completed);
  });
}

// Acts on the status the service reports; the completed argument only affects the log. Success and
// failure both end in ApplyRemoteConfigData, while a pending fetch does not.
void AdsManager::FetchComplete(bool completed) {
  if (!completed) DebugLog("Retrieval hasn't finished.");
  IRemoteConfig& rc = IRemoteConfig::Get();
  const ConfigInfo info = rc.Info();
  Ref<AdsManager> self(this);
  switch (info.lastFetchStatus) {
    case LastFetchStatus::Success:
      // Fetched values are not visible to GetValue until they are activated, so applying them
      // waits for the callback.
      rc.ActivateAsync([self](bool) {
        if (!self) return;
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            IRemoteConfig::Get().Info().fetchTime.time_since_epoch())
                            .count();
        self->DebugLog("Remote data loaded and ready for use. Last fetch time " +
                       UtcIso8601(std::chrono::system_clock::time_point(std::chrono::milliseconds(ms))) + ".");
        self->ApplyRemoteConfigData();
      });
      break;
    case LastFetchStatus::Failure:
      if (info.lastFetchFailureReason == FetchFailureReason::Throttled)
        DebugLog("Fetch throttled until " + UtcIso8601(info.throttledEndTime));
      else
        DebugLog("Fetch failed for unknown reason");
      // After a failure the service still answers with values activated earlier or with the
      // defaults, and start-up needs this call to move on.
      ApplyRemoteConfigData();
      break;
    case LastFetchStatus::Pending:
    case LastFetchStatus::NoFetchYet:
      // Nothing opens the gate on this path, so Update goes on only when its forced delay has run
      // out.
      DebugLog("Latest Fetch call still pending.");
      break;
  }
}

// Copies the service's values into the static fields, seeds the stored volumes, then opens the
// gate for consent. It can also run after the ads start, when the forced delay came first, and so
// it ends by settling the banner again.
void AdsManager::ApplyRemoteConfigData() {
  IRemoteConfig& rc = IRemoteConfig::Get();
  for (const char* key : kReadOrder) {
    const RemoteField* f = FieldOf(key);
    const ConfigValue v = rc.GetValue(key);
    switch (f->kind) {
      case Kind::Int: {
        // Truncated to 32 bits, as the service's own readers do.
        int value = static_cast<int32_t>(v.LongValue());
        // The two reward fields are recognised by address, so the check does not depend on how the
        // keys are spelled.
        const bool reward = f->field == &coins_by_rewarded || f->field == &gems_by_rewarded;
        if (reward && value < 0) {
          // A reward that takes currency away is a configuration slip.
          const int fallback = int(f->def);
          Log::Warning(std::string("Remote value ") + key + " = " + std::to_string(value) + " is negative; using " +
                       std::to_string(fallback));
          // With a remote gems_by_rewarded of -5 the field gets the table's 5. Zero passes
          // unchanged, and then the ad pays nothing.
          value = fallback;
        }
        *static_cast<int*>(f->field) = value;
        DebugLog(std::string(key) + ": " + std::to_string(value));
        break;
      }
      case Kind::Bool:
        *static_cast<bool*>(f->field) = v.BooleanValue();
        DebugLog(std::string(key) + ": " + (v.BooleanValue() ? "True" : "False"));
        break;
      case Kind::Float: {
        const double d = v.DoubleValue();
        *static_cast<float*>(f->field) = float(d);
        DebugLog(std::string(key) + ": " + FloatText(float(d)));
        break;
      }
    }
  }

  // The remote volume is only a starting value. Once a level is stored, the player's own choice
  // wins over later remote changes.
  if (!keys::GeneralVolume.Exists()) keys::GeneralVolume.Set(general_volume);
  const float generalVolume = PlayerPrefs::GetFloat(keys::GeneralVolume.name, general_volume);
  // While an ad holds the game silent, the level comes back on its close.
  if (adPause_)
    adPause_->volume = generalVolume;
  else
    AudioListener::volume = generalVolume;
  if (!keys::MusicVolume.Exists()) keys::MusicVolume.Set(music_volume);

  // Reports a new player at most once: the event needs a total of 119 or less and no mark, and the
  // mark is stored right after it.
  if (keys::TotalTimePlayed.Get() <= 119 && keys::OldPlayer.Get() == 0) {
    IAnalytics::Get().LogEvent("NewPlayer");
    keys::OldPlayer.Set(1);
  }

  remoteConfigInitPassed = true;
  // Raised after fuel_multiplicator has its new value, so whoever reacts to the flag reads the
  // fresh number.
  VehicleUpgradeAndSetup::updateFuelMultiplicator = true;
  // From the next Update on, this allows the consent request if it has not been asked yet.
  preAdsStageReady = true;
  remoteConfigInitStarted = false;

  // Needed when the forced delay let ads start before the settings came: the banner was then
  // decided on old values. In the usual order HandleInitCompleteAction requests it.
  if (mobileAdsInitFinished) {
    if (banner_enable && CanShowBannerInCurrentProgressState())
      TryRequestBannerAfterInit();
    else
      HideBanner(true);
  }
}

void AdsManager::Update() {
  // Unscaled time keeps counting while an ad or a panel holds the time scale at 0. It stands above
  // the return so the interval runs on after start-up is over.
  timeAfterLastInterstitial += Time::unscaledDeltaTime;
  if (!termsAccepted || mobileAdsInitStarted || mobileAdsInitFinished) return;
  beforeAdsInitTimer += Time::unscaledDeltaTime;
  // Start-up must not hang on a slow or missing settings answer, so after this delay consent is
  // asked anyway.
  if (beforeAdsInitTimer > ForcedAdsInitDelay) forcedPreAdsInit = true;
  // Once asked, the request comes back only by its own 30-second retry: a
  // kick every frame would overtake that retry and ask on every frame.
  if ((preAdsStageReady || forcedPreAdsInit) && !consentAsked_) ScheduleConsent(0);
}

// Keeps at most one request waiting. A second call is dropped even if its delay is shorter than
// the one already running.
void AdsManager::ScheduleConsent(float delay) {
  if (consentStep_) return;
  consentStep_ = StartRoutine(RequestConsentWithDelay(delay));
}

Routine AdsManager::RequestConsentWithDelay(float delay) {
  co_await RealSeconds(delay);
  // Cleared before the request: if the service answers at once and a retry is needed,
  // ScheduleConsent would otherwise see the old handle and drop it.
  consentStep_ = {};
  RequestConsent(false);
}

// Does two separate jobs. With reset it reopens the privacy options form for a player whose ads
// are already running; without it, it asks for consent on the way to the ads start.
void AdsManager::RequestConsent(bool reset) {
  if (reset) {
    if (!mobileAdsInitFinished) return;
    IConsent& consent = IConsent::Get();
    // The form is shown only where the consent service requires such an option; elsewhere the call
    // does nothing.
    if (consent.GetPrivacyOptionsRequirementStatus() != PrivacyOptionsRequirementStatus::Required) return;
    consent.ShowPrivacyOptionsForm([](std::optional<FormError> error) {
      if (error)
        Log::Error("Privacy options form error: " + std::to_string(error->errorCode) + ". " + error->message);
      else
        Log::Info("Privacy options form closed.");
    });
    return;
  }
  // Nothing reaches the consent or ads services before the terms are accepted.
  // An ads start under way needs no second consent answer.
  if (!termsAccepted || mobileAdsInitFinished || mobileAdsInitStarted || consentFlowInProgress) return;
  // Set before the service is called, so that calls arriving while the answer is open are turned
  // away by the guard above.
  consentFlowInProgress = true;
  // Never cleared here, which leaves later attempts to the timed retry instead of Update.
  consentAsked_ = true;
  ConsentRequestParameters params;
  params.tagForUnderAgeOfConsent = false;
  Ref<AdsManager> self(this);
  IConsent::Get().RequestConsentInfoUpdate(params, [self](std::optional<FormError> error) {
    if (self) self->OnConsentInfoUpdated(error);
  });
}

void AdsManager::OnConsentInfoUpdated(const std::optional<FormError>& error) {
  if (error) {
    Log::Error("Consent info update failed: " + std::to_string(error->errorCode) + ". " + error->message);
    // A failed update does not end the flow. Consent from an earlier session may still allow ads,
    // and AfterConsentAnswer asks the service about exactly that.
    AfterConsentAnswer();
    return;
  }
  Ref<AdsManager> self(this);
  IConsent::Get().LoadAndShowConsentFormIfRequired([self](std::optional<FormError> formError) {
    if (!self) return;
    if (formError)
      Log::Error("Consent form error: " + std::to_string(formError->errorCode) + ". " + formError->message);
    self->AfterConsentAnswer();
  });
}

// Meeting point of all consent outcomes: ads start if the service allows requests, otherwise the
// question is repeated after 30 seconds.
void AdsManager::AfterConsentAnswer() {
  ApplyConsentSignals();
  if (IConsent::Get().CanRequestAds()) {
    InitAd();
  } else {
    // Has to be cleared for the retry, as RequestConsent returns at once while a flow is marked as
    // running.
    consentFlowInProgress = false;
    ScheduleConsent(kConsentRetry);
  }
}

void AdsManager::InitAd() {
  consentFlowInProgress = false;
  // The mediation signals have to be in place before Initialize, so the adapters start with the
  // current consent.
  ApplyConsentSignals();
  if (mobileAdsInitStarted || mobileAdsInitFinished) return;
  // Set ahead of Initialize, so an immediate answer finds it set and can clear it again.
  mobileAdsInitStarted = true;
  Ref<AdsManager> self(this);
  IAds::Get().Initialize([self](const InitializationStatus& status) {
    if (self) self->HandleInitCompleteAction(status);
  });
}

// Turns a finished ads start into the first loads. A repeated completion is ignored.
void AdsManager::HandleInitCompleteAction(const InitializationStatus& status) {
  if (mobileAdsInitFinished) return;
  Log::Info("Initialization complete.");
  for (const auto& a : status.adapters)
    Log::Info("Adapter: " + a.name + (a.ready ? " is initialized." : " not ready."));
  // Mode 1 gives ads the player's general volume, limited to 0 to 1; mode 2 mutes them; other
  // values leave the ads' volume alone.
  if (ads_volume_mode == 1)
    IAds::Get().SetAppVolume(std::clamp(PlayerPrefs::GetFloat(keys::GeneralVolume.name, general_volume), 0.0f, 1.0f));
  else if (ads_volume_mode == 2)
    IAds::Get().SetAppMuted(true);
  mobileAdsInitStarted = false;
  // Set before the loads and the banner request below, since each of them does nothing until the
  // ads service is marked ready.
  mobileAdsInitFinished = true;
  ScheduleRewardedLoad(0);
  ScheduleInterstitialLoad(0);
  TryRequestBannerAfterInit();
}

void AdsManager::ApplyAdsVolume() {
  // Carries a changed player volume over to the ads in mode 1. Before the ads start nothing is
  // lost, because HandleInitCompleteAction reads the stored level itself.
  if (mobileAdsInitFinished && ads_volume_mode == 1)
    IAds::Get().SetAppVolume(std::clamp(PlayerPrefs::GetFloat(keys::GeneralVolume.name, general_volume), 0.0f, 1.0f));
}

// --- pause and resume -------------------------------------------------------------

void AdsManager::MuteForAd() {
  // Only the first level is kept. A second mute would record the 0 set by the first, and during an
  // ad pause the level is already held in adPause_.
  if (!adPause_ && !volumeBeforeMute_) volumeBeforeMute_ = AudioListener::volume;
  AudioListener::volume = 0;
}

// Undoes MuteForAd when no ad came of it. If a pause has begun, that pause owns the level, and the
// sound stays off until it ends.
void AdsManager::RestoreMuteIfNoAd() {
  if (volumeBeforeMute_ && !adPause_) AudioListener::volume = *volumeBeforeMute_;
  volumeBeforeMute_.reset();
}

void AdsManager::SetAdBlockPanelVisible(bool visible) {
  if (MainGameManager::obj) Show(MainGameManager::obj->adShowingBlockPanel, visible);
}

// Freezes time and sound for an ad or the promotion panel. With the volume at 0.5, MuteForAd saves
// 0.5 and sets 0; the pause then takes the saved 0.5, so the game does not come back silent.
void AdsManager::PauseGameForAd() {
  // An ad's open after its show pauses again: the first capture holds.
  if (!adPause_) adPause_ = PausedState{Time::timeScale, volumeBeforeMute_.value_or(AudioListener::volume)};
  volumeBeforeMute_.reset();
  SetAdBlockPanelVisible(true);
  AudioListener::volume = 0;
  Time::timeScale = 0;
}

// Can be called without a pause in force: the time scale and volume then stay as they are and only
// the blocking panel is hidden.
void AdsManager::ResumeGameAfterAd() {
  // What held before the ad comes back, so an ad over a paused panel leaves
  // the panel paused.
  if (adPause_) {
    Time::timeScale = adPause_->timeScale;
    AudioListener::volume = adPause_->volume;
    // Kept for a reward reported after the ad closed, when adPause_ is already empty and GetReward
    // needs to know whether the game was running.
    lastResumedTimeScale_ = adPause_->timeScale;
    adPause_.reset();
  }
  SetAdBlockPanelVisible(false);
}

// --- interstitial -------------------------------------------------------------------

std::string AdsManager::GetInterstitialIntervalBucket(float seconds) {
  // Upper bounds are inclusive: 30 gives "30", 30.5 and 60 both give "30-60", and anything above
  // 180 gives "180+".
  if (seconds <= 30) return "30";
  if (seconds <= 60) return "30-60";
  if (seconds <= 90) return "60-90";
  if (seconds <= 120) return "90-120";
  if (seconds <= 150) return "120-150";
  if (seconds <= 180) return "150-180";
  return "180+";
}

// One load may wait at a time; while it does, further calls are dropped, whatever their delay.
void AdsManager::ScheduleInterstitialLoad(float delay) {
  if (interstitialLoadStep_) return;
  interstitialLoadStep_ = StartRoutine(RequestInterstitialWithDelay(delay));
}

Routine AdsManager::RequestInterstitialWithDelay(float delay) {
  co_await RealSeconds(delay);
  // The handle goes first, so a load that fails at once can schedule its own retry.
  interstitialLoadStep_ = {};
  CreateAndLoadInterstitial();
}

// Replaces the held interstitial with a fresh one. A load already under way is left to finish.
void AdsManager::CreateAndLoadInterstitial() {
  if (!mobileAdsInitFinished || interstitialLoadInProgress) return;
  interstitialLoadInProgress = true;
  if (interstitial) {
    interstitial->Destroy();
    interstitial.reset();
  }
  Ref<AdsManager> self(this);
  IAds::Get().LoadInterstitial(test ? testInterstitialAdUnitId : interstitialAdUnitId,
                               [self](std::shared_ptr<InterstitialAd> ad, std::optional<AdError> error) {
                                 if (!self) return;
                                 AdsManager& m = *self;
                                 m.interstitialLoadInProgress = false;
                                 // Either an error or a missing ad counts as failure, and both
                                 // lead to another try after 15 seconds.
                                 if (error || !ad) {
                                   if (error)
                                     Log::Error("Interstitial ad failed to load an ad with error : " + error->ToString());
                                   else
                                     Log::Error("Unexpected error: Interstitial load event fired with null ad and null error.");
                                   m.ScheduleInterstitialLoad(kLoadRetry);
                                   return;
                                 }
                                 Log::Info("Interstitial ad loaded with response : " + ad->GetResponseInfo().ToString());
                                 m.interstitial = std::move(ad);
                                 // The count of refused shows belongs to a single ad, so a new one
                                 // starts from 0.
                                 m.notReadyCount = 0;
                                 m.RegisterInterstitialEventHandlers();
                               });
}

void AdsManager::RegisterInterstitialEventHandlers() {
  InterstitialAd& ad = *interstitial;
  Ref<AdsManager> self(this);
  ad.OnAdPaid = [](const AdValue& v) {
    Log::Info("Interstitial ad paid " + std::to_string(v.valueMicros) + " " + v.currencyCode + ".");
  };
  ad.OnAdClicked = [] { Log::Info("Interstitial ad was clicked."); };
  ad.OnAdImpressionRecorded = [] {
    // The interval is read before the reset on the next line; the other way round each impression
    // would land in bucket "30".
    const std::string bucket = GetInterstitialIntervalBucket(timeAfterLastInterstitial);
    timeAfterLastInterstitial = 0;
    IAnalytics::Get().LogEvent("InterstitialAD", "Interval", bucket);
    Log::Info("Interstitial ad recorded an impression.");
  };
  ad.OnAdFullScreenContentOpened = [self] {
    if (!self) return;
    // The game is normally paused already by WatchInterstitialAd. This second call keeps the first
    // saved state and only repeats the freeze.
    self->PauseGameForAd();
    Log::Info("Interstitial ad full screen content opened.");
  };
  ad.OnAdFullScreenContentClosed = [self] {
    if (!self) return;
    Log::Info("Interstitial ad full screen content closed.");
    // The order matters: the ad's pause ends first, so the promotion panel can start its own.
    // Resuming after the panel had opened would let the game run behind it.
    self->ResumeGameAfterAd();
    self->ShowProOfferAfterInterstitialIfNeeded();
    self->ScheduleInterstitialLoad(0);
  };
  ad.OnAdFullScreenContentFailed = [self](const AdError& error) {
    if (!self) return;
    Log::Error("Interstitial ad failed to open full screen content with error : " + error.ToString());
    self->ResumeGameAfterAd();
    // A failed show waits 15 seconds before the next load, while a normal close reloads at once.
    self->ScheduleInterstitialLoad(kLoadRetry);
  };
}

// Tells the caller whether a panel really came up; callers pause only on true, because closing the
// panel is what ends that pause.
bool AdsManager::ShowProPanel() {
  MainGameManager* mgm = MainGameManager::obj.get();
  if (!mgm) return false;
  if (!mgm->proAdAfterInterstitial) {
    // Pausing with no panel to close would leave the game stuck.
    Log::Warning("AdsManager: MainGameManager has no promotion panel; skipped");
    return false;
  }
  Show(mgm->proAdAfterInterstitial, true);
  return true;
}

// Returns true when something now covers the game, be it the ad or the promotion panel in its
// place. False means the game goes on untouched.
bool AdsManager::WatchInterstitialAd() {
  if (timeAfterLastInterstitial < float(interstitial_timer)) return false;
  const bool adAvailable = keys::AdAvailable.IsSet();
  // Without the AdAvailable key the tutorial rules apply on top. With timers of 0 and 30 and 20
  // seconds passed, the call stops here, but goes on to the ad if the key is set.
  if (!adAvailable && tutorial_ads_enable && timeAfterLastInterstitial < float(tutorial_interstitial_timer)) return false;
  if (!adAvailable && !tutorial_ads_enable) return false;
  if (!interstitial) {
    // No ad is held, so a load is started for next time and the promotion panel fills in now.
    TryEnsureInterstitialLoaded();
    if (!ShowProPanel()) return false;
    PauseGameForAd();
    return true;
  }
  if (interstitial->CanShowAd()) {
    // Paused before Show, so the game is frozen and silent before the ad reports that it has
    // opened.
    PauseGameForAd();
    interstitial->Show();
    return true;
  }
  ++notReadyCount;
  Log::Info("Interstitial ad is not ready yet.");
  // An ad that stays unready is given up on its fifth refusal. It has to be released before the
  // reload, because TryEnsureInterstitialLoaded does nothing while one is held.
  if (notReadyCount >= kNotReadyLimit) {
    interstitial->Destroy();
    interstitial.reset();
    notReadyCount = 0;
    TryEnsureInterstitialLoaded();
  }
  return false;
}

// Adds its own interval to the checks in WatchInterstitialAd, so the longer of the two timers
// decides.
void AdsManager::TimedInterstitialShow() {
  if (timeAfterLastInterstitial >= float(timed_interstitial_timer)) WatchInterstitialAd();
}

// Starts a load only if no interstitial is held or on its way. Before the ads start it asks for
// consent instead, since nothing can load until that chain has run.
void AdsManager::TryEnsureInterstitialLoaded() {
  if (interstitial || interstitialLoadInProgress) return;
  if (mobileAdsInitFinished)
    ScheduleInterstitialLoad(0);
  else if (mobileAdsInitStarted)
    ScheduleConsent(kConsentRetry);
  else
    RequestConsent(false);
}

void AdsManager::ShowProOfferAfterInterstitialIfNeeded() {
  ++adsCounter;
  // With a frequency of 3 the panel follows the third closed ad and counting restarts. A frequency
  // of 0 or less acts as 1, so it follows each ad. With no MainGameManager the count is kept for
  // the next close.
  if (adsCounter >= std::max(1, cross_promo_frequency) && MainGameManager::obj) {
    // The panel is modal as it is in place of a missing ad: it pauses too.
    if (ShowProPanel()) PauseGameForAd();
    adsCounter = 0;
  }
}

void AdsManager::CloseProAd() {
  // Closing the panel counts like an ad seen, so the next interstitial has to wait its full
  // interval.
  timeAfterLastInterstitial = 0;
  ResumeGameAfterAd();
}

// --- rewarded -------------------------------------------------------------------------

void AdsManager::ScheduleRewardedLoad(float delay) {
  // A load that is already waiting takes the place of any new one.
  if (rewardedLoadStep_) return;
  rewardedLoadStep_ = StartRoutine(CreateAndLoadRewardedAdWithDelay(delay));
}

Routine AdsManager::CreateAndLoadRewardedAdWithDelay(float delay) {
  co_await RealSeconds(delay);
  // As with the interstitial, the handle is released before the load so a retry can be scheduled
  // from inside it.
  rewardedLoadStep_ = {};
  CreateAndLoadRewardedAd();
}

// The currency buttons are refreshed without the value, while listeners of the event are given it.
void AdsManager::SetRewardedAvailability(bool value) {
  if (MainGameManager::obj) MainGameManager::obj->UpdateRewardedCurrencyButtons();
  OnRewardedAvailabilityChanged(value);
}

void AdsManager::CreateAndLoadRewardedAd() {
  if (!mobileAdsInitFinished || rewardedLoadInProgress) return;
  rewardedLoadInProgress = true;
  if (rewardedAd) {
    rewardedAd->Destroy();
    rewardedAd.reset();
  }
  // The previous ad is gone by now, so the buttons and listeners hear that nothing can be watched
  // until the new one arrives.
  SetRewardedAvailability(false);
  Ref<AdsManager> self(this);
  IAds::Get().LoadRewarded(test ? testRewardedAdUnitId : rewardedAdUnitId,
                           [self](std::shared_ptr<RewardedAd> ad, std::optional<AdError> error) {
                             if (!self) return;
                             AdsManager& m = *self;
                             m.rewardedLoadInProgress = false;
                             if (error || !ad) {
                               if (error)
                                 Log::Error("Rewarded ad failed to load an ad with error : " + error->ToString());
                               else
                                 Log::Error("Unexpected error: Rewarded load event fired with null ad and null error.");
                               m.ScheduleRewardedLoad(kLoadRetry);
                               return;
                             }
                             Log::Info("Rewarded ad loaded with response : " + ad->GetResponseInfo().ToString());
                             m.rewardedAd = std::move(ad);
                             m.RegisterRewardedEventHandlers();
                             // Reports what the loaded ad says about itself; a finished load alone
                             // does not count as available.
                             m.SetRewardedAvailability(m.rewardedAd->CanShowAd());
                           });
}

void AdsManager::RegisterRewardedEventHandlers() {
  RewardedAd& ad = *rewardedAd;
  Ref<AdsManager> self(this);
  ad.OnAdPaid = [](const AdValue& v) {
    Log::Info("Rewarded ad paid " + std::to_string(v.valueMicros) + " " + v.currencyCode + ".");
  };
  ad.OnAdImpressionRecorded = [] { Log::Info("Rewarded ad recorded an impression."); };
  ad.OnAdClicked = [] { Log::Info("Rewarded ad was clicked."); };
  ad.OnAdFullScreenContentOpened = [self] {
    if (!self) return;
    self->SetRewardedAvailability(false);
    self->PauseGameForAd();
    Log::Info("Rewarded ad full screen content opened.");
  };
  ad.OnAdFullScreenContentClosed = [self] {
    if (!self) return;
    Log::Info("Rewarded ad full screen content closed.");
    // A rewarded ad restarts the interstitial interval too, so a player who has just watched one
    // does not get the other straight away.
    timeAfterLastInterstitial = 0;
    self->ResumeGameAfterAd();
    self->SetRewardedAvailability(false);
    // The flow is not ended here, because the reward can be reported after the close;
    // FinalizeRewardedClose waits for it.
    self->StartRoutine(self->FinalizeRewardedClose());
  };
  ad.OnAdFullScreenContentFailed = [self](const AdError& error) {
    if (!self) return;
    AdsManager& m = *self;
    Log::Error("Rewarded ad failed to open full screen content with error : " + error.ToString());
    m.ResumeGameAfterAd();
    // The callback runs before the state is cleared, so a new show requested from inside it is
    // still refused by rewardedInProgress.
    auto cancelled = m.rewardedCancelledOrFailedCallback;
    if (cancelled) cancelled();
    m.ClearRewardedFlowState();
    m.SetRewardedAvailability(false);
    m.ScheduleRewardedLoad(kLoadRetry);
  };
}

// True means the show was requested and the callbacks were taken over. On false neither callback
// is called, and a load has been asked for unless a show is already running.
bool AdsManager::TryShowRewardedAd(std::function<void()> onRewardGranted, std::function<void()> onCancelledOrFailed) {
  if (rewardedInProgress) return false;
  if (!rewardedAd || !rewardedAd->CanShowAd()) {
    TryEnsureRewardedLoaded();
    return false;
  }
  // Callbacks and flags are set before Show, so they are ready even if the reward is reported
  // straight away.
  rewardedGrantedCallback = std::move(onRewardGranted);
  rewardedCancelledOrFailedCallback = std::move(onCancelledOrFailed);
  rewardedInProgress = true;
  rewardGrantedDuringCurrentShow = false;
  PauseGameForAd();
  Ref<AdsManager> self(this);
  rewardedAd->Show([self](const Reward&) {
    if (!self) return;
    if (!self->rewardedInProgress)
      Log::Warning("Rewarded ad: the reward came after the flow was finished; nothing paid");
    // Called after the warning as well; HandleRewardGranted itself turns away a reward that has no
    // running flow.
    self->HandleRewardGranted();
    Log::Info("ShowRewardedAd Callback");
  });
  return true;
}

// The path for coins and gems: with no grant callback given, HandleRewardGranted falls back to
// GetReward, which pays by the reason stored here.
void AdsManager::WatchRewardedAd(const std::string& reason) {
  if (rewardedInProgress) return;
  // Stored after the guard, so a tap during a running ad cannot change what that ad will pay.
  rewardedReason = reason;
  TryShowRewardedAd(nullptr, nullptr);
}

// More than a query: when nothing can be shown it also asks for a load, so repeated checks bring
// an ad in.
bool AdsManager::IsRewardedLoaded() {
  if (rewardedInProgress) return false;
  if (rewardedAd && rewardedAd->CanShowAd()) return true;
  TryEnsureRewardedLoaded();
  return false;
}

// Leaves a running show or load alone. An ad that is held but can no longer be shown is replaced,
// unlike an interstitial, which is kept.
void AdsManager::TryEnsureRewardedLoaded() {
  if (rewardedInProgress || rewardedLoadInProgress) return;
  if (rewardedAd && rewardedAd->CanShowAd()) return;
  if (mobileAdsInitFinished)
    ScheduleRewardedLoad(0);
  else if (mobileAdsInitStarted)
    ScheduleConsent(kConsentRetry);
  else
    RequestConsent(false);
}

// Pays at most once for a show and ignores reports outside one.
void AdsManager::HandleRewardGranted() {
  if (!rewardedInProgress || rewardGrantedDuringCurrentShow) return;
  // Set before paying, so a second report arriving during the callback finds it set and pays
  // nothing.
  rewardGrantedDuringCurrentShow = true;
  if (rewardedGrantedCallback) {
    auto granted = rewardedGrantedCallback;
    granted();
  } else {
    GetReward();
  }
}

void AdsManager::GetReward() {
  const std::string reason = rewardedReason;
  // Any other reason, including an empty one, pays no currency but is still sent to analytics
  // below.
  if (reason == "coins" || reason == "gems") {
    if (reason == "coins") {
      if (CoinsController::obj) CoinsController::obj->AddCoins(coins_by_rewarded);
    } else {
      if (GemsController::obj) GemsController::obj->AddGems(gems_by_rewarded);
    }
    // Only a game that ran before the ad is set running again.
    const float before = adPause_ ? adPause_->timeScale : lastResumedTimeScale_;
    // During the ad the saved pause gives the earlier time scale, after it the last resumed one
    // does. If the ad was opened over a paused panel that value is 0, and time is not started.
    if (MainGameManager::obj && before > 0) MainGameManager::obj->StartTime();
  }
  IAnalytics::Get().LogEvent("RewardedAD", "Reason", reason);
  rewardedReason.clear();
}

// Ends a rewarded show after its close, decides whether it counts as cancelled, and orders the
// next ad.
Routine AdsManager::FinalizeRewardedClose() {
  // Real seconds, as the time scale may be 0. The wait gives a reward that trails the close time
  // to arrive before the show is called cancelled.
  co_await RealSeconds(1);
  // The flow may have been ended by the failure handler in the meantime; going on would report or
  // load twice.
  if (!rewardedInProgress) co_return;
  if (!rewardGrantedDuringCurrentShow && rewardedCancelledOrFailedCallback) {
    auto cancelled = rewardedCancelledOrFailedCallback;
    cancelled();
  }
  ClearRewardedFlowState();
  ScheduleRewardedLoad(0);
}

// Drops everything tied to one show, so neither a callback nor a reason from it can be used by the
// next.
void AdsManager::ClearRewardedFlowState() {
  rewardedInProgress = false;
  rewardGrantedDuringCurrentShow = false;
  rewardedGrantedCallback = nullptr;
  rewardedCancelledOrFailedCallback = nullptr;
  rewardedReason.clear();
}

// --- banner -----------------------------------------------------------------------

void AdsManager::SetSafeAreaOffsetBottom(float pixels) { SafeArea::safeAreaOffsetBottom = pixels; }

// Once the tutorial is passed its switches no longer matter; before that both of them must be on.
bool AdsManager::CanShowBannerInCurrentProgressState() const {
  if (keys::TutorialPassed.IsSet()) return true;
  return tutorial_ads_enable && tutorial_banner_enable;
}

// Can be called at any moment: it acts only when ads are ready, the settings allow a banner, and
// none has been requested yet.
void AdsManager::TryRequestBannerAfterInit() {
  if (mobileAdsInitFinished && banner_enable && CanShowBannerInCurrentProgressState() && !bannerRequestedOrCreated)
    RequestBanner();
}

void AdsManager::RequestBanner() {
  // Set before the view exists, so a further call during creation does not make a second banner.
  bannerRequestedOrCreated = true;
  DebugLog("Creating banner view");
  if (bannerView) {
    bannerView->Destroy();
    bannerView.reset();
  }
  AdSize size = AdSize::Banner();
  // The adaptive banner takes three quarters of the safe area's width: 1000 gives 750.
  if (adaptive_banner) size = AdSize::AnchoredAdaptive(int(Screen::safeArea().width * 0.75f));
  bannerView = IAds::Get().CreateBanner(test ? testBannerAdUnitId : bannerAdUnitId, size, AdPosition::Bottom);
  // Attached before Load, so an answer that comes at once is not missed.
  ListenToBannerEvents();
  bannerView->Load();
}

void AdsManager::ListenToBannerEvents() {
  BannerView& b = *bannerView;
  Ref<AdsManager> self(this);
  // The view stores these callbacks, so a shared pointer in them would make it keep itself alive;
  // a weak one lets it go when the manager drops it.
  std::weak_ptr<BannerView> weak = bannerView;
  b.OnBannerAdLoaded = [self, weak] {
    auto view = weak.lock();
    if (!self || !view) return;
    self->DebugLog("Banner view loaded an ad with response : " + FloatText(view->GetHeightInPixels()) + " " +
                   view->GetResponseInfo().ToString());
    // Remembered even if the banner stays hidden, because ShowBanner uses this height later
    // without another load.
    SafeArea::bannerHeight = view->GetHeightInPixels();
    // The banner may finish loading while the current screen does not want one. It is then hidden
    // but kept, and the layout is not moved.
    if (!bannerState)
      view->Hide();
    else
      self->SetSafeAreaOffsetBottom(SafeArea::bannerHeight);
  };
  b.OnBannerAdLoadFailed = [self](const AdError& error) {
    if (!self) return;
    // Allows TryRequestBannerAfterInit to ask again; RequestBanner destroys the failed view before
    // making a new one.
    self->bannerRequestedOrCreated = false;
    Log::Error("Banner view failed to load an ad with error : " + error.ToString());
  };
  b.OnAdPaid = [self](const AdValue& v) {
    if (self) self->DebugLog("Banner view paid " + std::to_string(v.valueMicros) + " " + v.currencyCode + ".");
  };
  b.OnAdImpressionRecorded = [self] {
    if (self) self->DebugLog("Banner view recorded an impression.");
  };
  b.OnAdClicked = [self] {
    if (self) self->DebugLog("Banner view was clicked.");
  };
  b.OnAdFullScreenContentOpened = [self, weak] {
    auto view = weak.lock();
    if (self && view) self->DebugLog("Banner view full screen content opened. " + FloatText(view->GetHeightInPixels()));
  };
  b.OnAdFullScreenContentClosed = [self] {
    if (self) self->DebugLog("Banner view full screen content closed.");
  };
}

void AdsManager::ShowBanner() {
  // The wish is recorded even when no banner can be shown yet, and the load handler reads it when
  // one arrives.
  bannerState = true;
  if (!banner_enable || !CanShowBannerInCurrentProgressState()) {
    if (bannerView) bannerView->Hide();
    // With no banner on screen its space at the bottom is given back to the layout.
    SetSafeAreaOffsetBottom(0);
    return;
  }
  if (!bannerView) {
    TryRequestBannerAfterInit();
    return;
  }
  DebugLog("Showing banner view.");
  bannerView->Show();
  SetSafeAreaOffsetBottom(SafeArea::bannerHeight);
}

// Hides the view without destroying it. With keepState the wish for a banner remains, so one that
// loads later still appears; without it, a later load stays hidden until ShowBanner.
void AdsManager::HideBanner(bool keepState) {
  if (bannerView) {
    DebugLog(std::string("Hiding banner view. keepState: ") + (keepState ? "True" : "False"));
    bannerView->Hide();
  }
  SetSafeAreaOffsetBottom(0);
  if (!keepState) bannerState = false;
}

}  // namespace offroad
