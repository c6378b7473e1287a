/*
 * Opens the store page for both the promotion link and the rating button, and shows the Play badge
 * in place of the App Store one.
 */
#include "services/pro_version_link.h"

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/render/screen.h"
#include "services/ads_manager.h"
#include "shell/core/keys.h"
#include "shell/core/show.h"

namespace offroad {

ENG_REGISTER_COMPONENT(ProVersionLink);

void ProVersionLink::OnEnable() {
  // With either badge missing, both stay as they were.
  if (!appStoreBadge || !playMarketBadge) return;
  Show(appStoreBadge, false);
  Show(playMarketBadge, true);
}

void ProVersionLink::OpenProVersionLink() { OpenStore(); }

void ProVersionLink::OpenStore() { eng::Application::OpenURL(proVersionAndroid); }

void ProVersionLink::RateGame() {
  keys::GameRated.Set();
  OpenStore();
}

}  // namespace offroad
