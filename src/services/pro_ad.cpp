#include "services/pro_ad.h"

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/render/screen.h"
#include "services/ads_manager.h"
#include "shell/core/keys.h"
#include "shell/core/show.h"

namespace offroad {

ENG_REGISTER_COMPONENT(ProAd);

void ProAd::CloseAd() {
  // The panel goes first, so the resumed game is not left under it.
  gameObject()->SetActive(false);
  if (AdsManager::obj) AdsManager::obj->CloseProAd();
}

}  // namespace offroad
