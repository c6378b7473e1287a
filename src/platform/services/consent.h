#pragma once
// The consent (user-messaging) service the ads start waits for.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/services/services.h"

namespace eng {

struct ConsentRequestParameters {
  bool tagForUnderAgeOfConsent = false;
};

struct FormError {
  int errorCode = 0;
  std::string message;
};

enum class ConsentStatus { Unknown, NotRequired, Required, Obtained };
enum class PrivacyOptionsRequirementStatus { Unknown, NotRequired, Required };

class IConsent {
 public:
  virtual ~IConsent() = default;
  // Asks whether consent is needed here; answers no error on success.
  virtual void RequestConsentInfoUpdate(const ConsentRequestParameters& params,
                                        std::function<void(std::optional<FormError>)> done) = 0;
  virtual ConsentStatus GetConsentStatus() const = 0;
  // True once consent is obtained or not required.
  virtual bool CanRequestAds() const = 0;
  // Shows the consent form when consent is required; answers when it is
  // dismissed (at once when no form is needed).
  virtual void LoadAndShowConsentFormIfRequired(std::function<void(std::optional<FormError>)> done) = 0;
  virtual PrivacyOptionsRequirementStatus GetPrivacyOptionsRequirementStatus() const = 0;
  virtual void ShowPrivacyOptionsForm(std::function<void(std::optional<FormError>)> done) = 0;

  static IConsent& Get();
  static void Set(std::shared_ptr<IConsent> instance);
};

// Scripted region and answers. The consent status is kept in the preference
// store ("consent_status") as the real package keeps it, so deleting the
// whole store asks again. Until an update succeeds the status is what the
// store holds (Unknown at first), so ads may not be requested yet.
class LocalConsent : public IConsent {
 public:
  void RequestConsentInfoUpdate(const ConsentRequestParameters& params,
                                std::function<void(std::optional<FormError>)> done) override;
  ConsentStatus GetConsentStatus() const override;
  bool CanRequestAds() const override;
  void LoadAndShowConsentFormIfRequired(std::function<void(std::optional<FormError>)> done) override;
  PrivacyOptionsRequirementStatus GetPrivacyOptionsRequirementStatus() const override;
  void ShowPrivacyOptionsForm(std::function<void(std::optional<FormError>)> done) override;

  // --- scripting ---
  // Whether this "region" needs consent and offers privacy options; an
  // update applies them (default: neither).
  void SetRegion(bool consentRequired, bool privacyOptionsRequired) {
    consentRequired_ = consentRequired;
    privacyOptionsRequired_ = privacyOptionsRequired;
  }
  // Errors for the next calls, used once each in order.
  void QueueUpdateError(FormError e) { updateErrors_.push_back(std::move(e)); }
  void QueueFormError(FormError e) { formErrors_.push_back(std::move(e)); }
  void QueuePrivacyFormError(FormError e) { privacyErrors_.push_back(std::move(e)); }
  // What the player does in a consent form without error: give consent
  // (default) or dismiss it, leaving consent required.
  void SetFormGivesConsent(bool gives) { formGivesConsent_ = gives; }
  void SetLatency(double seconds) { latency_ = seconds; }
  // How updates answer once the queued errors are used: normally, always
  // with an error (the service unreachable), or never.
  enum class UpdateMode { Answer, Fail, Never };
  void SetUpdateMode(UpdateMode mode) { updateMode_ = mode; }

  // --- record ---
  int updateCount() const { return updateCount_; }
  std::optional<ConsentRequestParameters> lastParams() const { return lastParams_; }
  int formShownCount() const { return formShownCount_; }
  int privacyFormShownCount() const { return privacyFormShownCount_; }

  static LocalConsent* Current();

 private:
  void SetStatus(ConsentStatus status);
  bool consentRequired_ = false;
  bool privacyOptionsRequired_ = false;
  bool formGivesConsent_ = true;
  UpdateMode updateMode_ = UpdateMode::Answer;
  bool updated_ = false;  // privacy options are known after an update
  double latency_ = 0;
  std::deque<FormError> updateErrors_, formErrors_, privacyErrors_;
  int updateCount_ = 0, formShownCount_ = 0, privacyFormShownCount_ = 0;
  std::optional<ConsentRequestParameters> lastParams_;
  detail::ServiceLife life_;
};

}  // namespace eng
