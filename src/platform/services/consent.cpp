/*
 * Plays a scripted consent service whose status lives in the player preferences while errors and
 * answers come from queues and switches. An update settles whether consent is required, the form
 * can then turn Required into Obtained, and CanRequestAds reads the stored result. Each request
 * takes its queued error when it is called, but changes the status only in the answer posted after
 * latency_.
 */
#include "platform/services/consent.h"

#include "platform/core/statics.h"
#include "platform/log/log.h"
#include "platform/store/player_prefs.h"

namespace eng {
namespace {
detail::ServiceSlot<IConsent, LocalConsent> g_slot;
ENG_STATIC_RESET([] { g_slot.Set(nullptr); });

constexpr const char* kStatusKey = "consent_status";

// Takes the oldest queued error, so each is used once; an empty queue means the call goes without
// a scripted error.
std::optional<FormError> Next(std::deque<FormError>& q) {
  if (q.empty()) return std::nullopt;
  FormError e = std::move(q.front());
  q.pop_front();
  return e;
}
}  // namespace

IConsent& IConsent::Get() { return g_slot.Get(); }
void IConsent::Set(std::shared_ptr<IConsent> instance) { g_slot.Set(std::move(instance)); }
LocalConsent* LocalConsent::Current() { return g_slot.AsLocal(); }

ConsentStatus LocalConsent::GetConsentStatus() const {
  const int v = PlayerPrefs::GetInt(kStatusKey, 0);
  // Checked before it becomes an enum: the store is outside input.
  if (v < int(ConsentStatus::Unknown) || v > int(ConsentStatus::Obtained)) {
    Log::Warning(std::string("Consent: stored \"") + kStatusKey + "\" = " + std::to_string(v) +
                 " is not a status; read as unknown");
    return ConsentStatus::Unknown;
  }
  return ConsentStatus(v);
}

void LocalConsent::SetStatus(ConsentStatus status) { PlayerPrefs::SetInt(kStatusKey, int(status)); }

bool LocalConsent::CanRequestAds() const {
  const ConsentStatus s = GetConsentStatus();
  return s == ConsentStatus::NotRequired || s == ConsentStatus::Obtained;
}

void LocalConsent::RequestConsentInfoUpdate(const ConsentRequestParameters& params,
                                            std::function<void(std::optional<FormError>)> done) {
  ++updateCount_;
  lastParams_ = params;
  // The queued error is taken before the mode is looked at, so it is still answered in Never mode;
  // only calls after the queue runs dry stay silent.
  std::optional<FormError> error = Next(updateErrors_);
  if (!error && updateMode_ == UpdateMode::Never) return;
  if (!error && updateMode_ == UpdateMode::Fail) error = FormError{2, "The consent service cannot be reached."};
  Services::PostAfter(latency_, life_.Guard([this, error, done = std::move(done)] {
    if (!error) {
      updated_ = true;
      const ConsentStatus s = GetConsentStatus();
      // A region without the need overwrites even Obtained; otherwise Obtained survives the update
      // and the player is not asked again.
      if (!consentRequired_)
        SetStatus(ConsentStatus::NotRequired);
      else if (s != ConsentStatus::Obtained)
        SetStatus(ConsentStatus::Required);
    }
    if (done) done(error);
  }));
}

void LocalConsent::LoadAndShowConsentFormIfRequired(std::function<void(std::optional<FormError>)> done) {
  std::optional<FormError> error;
  if (GetConsentStatus() == ConsentStatus::Required) {
    // A queued form error is spent only when a form is due, so calls made in any other status
    // leave it for later.
    error = Next(formErrors_);
    if (!error) ++formShownCount_;
  }
  Services::PostAfter(latency_, life_.Guard([this, error, done = std::move(done)] {
    // The status is read again because it may have changed during the latency.
    if (!error && GetConsentStatus() == ConsentStatus::Required && formGivesConsent_)
      SetStatus(ConsentStatus::Obtained);
    if (done) done(error);
  }));
}

PrivacyOptionsRequirementStatus LocalConsent::GetPrivacyOptionsRequirementStatus() const {
  if (!updated_) return PrivacyOptionsRequirementStatus::Unknown;
  return privacyOptionsRequired_ ? PrivacyOptionsRequirementStatus::Required
                                 : PrivacyOptionsRequirementStatus::NotRequired;
}

void LocalConsent::ShowPrivacyOptionsForm(std::function<void(std::optional<FormError>)> done) {
  std::optional<FormError> error = Next(privacyErrors_);
  // Before the first successful update the requirement is Unknown, so this answers with error 1
  // too.
  if (!error && GetPrivacyOptionsRequirementStatus() != PrivacyOptionsRequirementStatus::Required)
    error = FormError{1, "Privacy options form is not required."};
  if (!error) ++privacyFormShownCount_;
  Services::PostAfter(latency_, life_.Guard([error, done = std::move(done)] {
    if (done) done(error);
  }));
}

}  // namespace eng
