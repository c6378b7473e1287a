/*
 * Forwards the button's click to the ads manager's terms dialog, and does nothing while no manager
 * exists.
 */
#include "shell/data_privacy_settings.h"

#include "platform/core/reflect_json.h"
#include "services/ads_manager.h"

namespace offroad {

ENG_REGISTER_COMPONENT(DataPrivacySettings);

void DataPrivacySettings::ChangeSettings() {
  if (AdsManager* ads = AdsManager::obj.get()) ads->ShowTermsOfServiceDialog(true);
}

}  // namespace offroad
