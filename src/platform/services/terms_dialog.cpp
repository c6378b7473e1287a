/*
 * Runs the local terms dialog: Show records the two addresses and the close handler, then either a
 * posted auto-accept or a call to Accept hides it and runs the handler. Both paths go through
 * visible_ and onClose_, so whichever comes first wins and the handler runs at most once.
 */
#include "platform/services/terms_dialog.h"

#include "platform/core/statics.h"
#include "platform/log/log.h"

namespace eng {
namespace {
detail::ServiceSlot<ITermsDialog, LocalTermsDialog> g_slot;
ENG_STATIC_RESET([] { g_slot.Set(nullptr); });
}  // namespace

ITermsDialog& ITermsDialog::Get() { return g_slot.Get(); }
void ITermsDialog::Set(std::shared_ptr<ITermsDialog> instance) { g_slot.Set(std::move(instance)); }
LocalTermsDialog* LocalTermsDialog::Current() { return g_slot.AsLocal(); }

void LocalTermsDialog::Show(const std::string& termsUrl, const std::string& privacyUrl,
                            std::function<void()> onClose) {
  if (visible_) {
    Log::Warning("Terms dialog: already visible; Show ignored");
    return;
  }
  visible_ = true;
  ++showCount_;
  // Marks this showing, so a timer left from an earlier one does nothing: shown as 1, accepted by
  // script, shown again as 2, timer 1 finds 2 and leaves the dialog open.
  const uint64_t id = ++showId_;
  termsUrl_ = termsUrl;
  privacyUrl_ = privacyUrl;
  onClose_ = std::move(onClose);
  if (autoAccept_)
    Services::PostAfter(autoAcceptDelay_, life_.Guard([this, id] {
      // A scripted Accept() may have closed this one already.
      if (visible_ && showId_ == id) {
        visible_ = false;
        // Moved out before the call, so the handler can itself call Show, which assigns onClose_.
        auto f = std::move(onClose_);
        onClose_ = nullptr;
        if (f) f();
      }
    }));
}

bool LocalTermsDialog::Accept() {
  if (!visible_) return false;
  visible_ = false;
  auto f = std::move(onClose_);
  onClose_ = nullptr;
  Services::PostAfter(0, life_.Guard([f = std::move(f)] {
    if (f) f();
  }));
  return true;
}

}  // namespace eng
