/*
 * Turns a screen's enable and disable events into banner calls on the ads manager, using the
 * behaviour chosen for each event.
 */
#include "services/show_hide_banner_on_enable.h"

#include "platform/core/reflect_json.h"
#include "services/ads_manager.h"

namespace offroad {

ENG_REGISTER_COMPONENT(ShowHideBannerOnEnable);

namespace {
void Apply(bannerBehavior b) {
  AdsManager* ads = AdsManager::obj.get();
  // Without an ads manager the screen simply leaves the banner alone.
  if (!ads) return;
  switch (b) {
    case bannerBehavior::None: break;
    case bannerBehavior::Show: ads->ShowBanner(); break;
    case bannerBehavior::Hide: ads->HideBanner(false); break;
    case bannerBehavior::HideKeepState: ads->HideBanner(true); break;
    case bannerBehavior::AccordingToState:
      // Follows the shared wish at the moment of the event; later changes to it are not tracked
      // here.
      if (AdsManager::bannerState)
        ads->ShowBanner();
      else
        ads->HideBanner(false);
      break;
  }
}
}  // namespace

void ShowHideBannerOnEnable::OnEnable() { Apply(onEnable); }
void ShowHideBannerOnEnable::OnDisable() { Apply(onDisable); }

}  // namespace offroad
