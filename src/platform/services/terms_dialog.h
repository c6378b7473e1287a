#pragma once
// The terms-of-service dialog shown on the very first start.
#include <functional>
#include <memory>
#include <string>

#include "platform/services/services.h"

namespace eng {

class ITermsDialog {
 public:
  virtual ~ITermsDialog() = default;
  // Shows the dialog with the two pages' addresses; onClose runs on the main
  // thread once the player accepts. Ignored (with a warning) while visible.
  virtual void Show(const std::string& termsUrl, const std::string& privacyUrl, std::function<void()> onClose) = 0;
  virtual bool IsVisible() const = 0;

  static ITermsDialog& Get();
  static void Set(std::shared_ptr<ITermsDialog> instance);
};

// Accepts by itself after `autoAcceptDelay` real seconds (the default, so
// the headless game gets past the first start), or waits for Accept().
class LocalTermsDialog : public ITermsDialog {
 public:
  void Show(const std::string& termsUrl, const std::string& privacyUrl, std::function<void()> onClose) override;
  bool IsVisible() const override { return visible_; }

  void SetAutoAccept(bool autoAccept, double delaySeconds = 0) {
    autoAccept_ = autoAccept;
    autoAcceptDelay_ = delaySeconds;
  }
  // The player accepts: the dialog hides now, onClose runs on the next
  // frame. False when no dialog is visible.
  bool Accept();

  int showCount() const { return showCount_; }
  const std::string& lastTermsUrl() const { return termsUrl_; }
  const std::string& lastPrivacyUrl() const { return privacyUrl_; }

  static LocalTermsDialog* Current();

 private:
  bool autoAccept_ = true;
  double autoAcceptDelay_ = 0;
  bool visible_ = false;
  uint64_t showId_ = 0;
  int showCount_ = 0;
  std::string termsUrl_, privacyUrl_;
  std::function<void()> onClose_;
  detail::ServiceLife life_;
};

}  // namespace eng
