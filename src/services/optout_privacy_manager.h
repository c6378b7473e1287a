/*
 * Declares the component behind the privacy screen, with its button, label and link exposed as
 * named fields and its two actions as named methods. The lasting opt-out state is in the saved
 * key, not in this object.
 */
#pragma once
// The privacy screen: the analytics provider's personal-data request page,
// and the opt-out that stops analytics collection for good.
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/mathf.h"

namespace eng {
class Button;
class Text;
}  // namespace eng

namespace offroad {

class OptoutPrivacyManager : public eng::Behaviour {
 public:
  std::string consentIdentifier;
  // Becomes true whenever the screen is enabled, whatever value was loaded.
  bool consentHasBeenChecked = false;
  // This and the label may be left unset; each is checked before use.
  eng::Ref<eng::Button> optOutButton;
  eng::Ref<eng::Text> optOutButtonText;
  eng::Color disabledButtonColor{0.6f, 0.6f, 0.6f, 1};
  std::string playerDataRequestUrl = "https://analytics.offroad.example/personal-data";

  void OnEnable() override;
  void OptOut();
  void RequestPlayerData();

  template <class V>
  void Visit(V& v) {
    // These names are the keys for the fields, so renaming one breaks data that uses the old name.
    v.field("consentIdentifier", consentIdentifier);
    v.field("consentHasBeenChecked", consentHasBeenChecked);
    v.field("optOutButton", optOutButton);
    v.field("optOutButtonText", optOutButtonText);
    v.field("disabledButtonColor", disabledButtonColor);
    v.field("playerDataRequestUrl", playerDataRequestUrl);
    v.method("OptOut", &OptoutPrivacyManager::OptOut);
    v.method("RequestPlayerData", &OptoutPrivacyManager::RequestPlayerData);
  }

 private:
  void ShowOptedOut();
};

}  // namespace offroad
