#include "services/pro_version_link.h"

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/render/screen.h"
#include "services/ads_manager.h"
#include "shell/keys.h"
#include "shell/show.h"

namespace offroad {

ENG_REGISTER_COMPONENT(ProVersionLink);
ENG_REGISTER_COMPONENT(ProAd);

void ProVersionLink::OnEnable() {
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

void ProAd::CloseAd() {
  // The panel goes first, so the resumed game is not left under it.
  gameObject()->SetActive(false);
  if (AdsManager::obj) AdsManager::obj->CloseProAd();
}

}  // namespace offroad
