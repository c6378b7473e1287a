/*
 * Stores the player's opt-out, switches analytics collection off and greys out the button.
 * OnEnable restores the greyed look from the saved key each time the screen opens.
 */
#include "services/optout_privacy_manager.h"

#include "platform/core/reflect_json.h"
#include "platform/render/screen.h"
#include "platform/services/analytics.h"
#include "platform/store/player_prefs.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "shell/core/keys.h"

namespace offroad {

ENG_REGISTER_COMPONENT(OptoutPrivacyManager);

void OptoutPrivacyManager::OnEnable() {
  consentHasBeenChecked = true;
  if (keys::OptOutRequested.IsSet()) ShowOptedOut();
}

void OptoutPrivacyManager::ShowOptedOut() {
  if (optOutButton) optOutButton->interactable = false;
  if (optOutButtonText) optOutButtonText->color = disabledButtonColor;
}

void OptoutPrivacyManager::OptOut() {
  // A second press changes nothing, as the key is already set.
  if (keys::OptOutRequested.IsSet()) return;
  keys::OptOutRequested.Set();
  // Written out at once, so the choice survives a sudden exit.
  eng::PlayerPrefs::Save();
  eng::IAnalytics::Get().SetAnalyticsCollectionEnabled(false);
  ShowOptedOut();
}

void OptoutPrivacyManager::RequestPlayerData() { eng::Application::OpenURL(playerDataRequestUrl); }

}  // namespace offroad
