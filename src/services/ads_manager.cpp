#include "services/ads_manager.h"

#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "platform/services/ads.h"
#include "shell/persistent.h"

namespace offroad {

ENG_REGISTER_COMPONENT(AdsManager);
ENG_STATIC_RESET([] {
  AdsManager::obj = nullptr;
  AdsManager::tutorial_ads_enable = true;
  AdsManager::IsAnalyticsInitialized = false;
});

void AdsManager::Awake() { ClaimPersistentInstance(this); }

bool AdsManager::IsRewardedLoaded() { return rewardedAd && rewardedAd->CanShowAd(); }

void AdsManager::TimedInterstitialShow() {}
// The ad rules and formats decide whether one shows; counted until then.
void AdsManager::WatchInterstitialAd() { ++interstitialRequests; }

}  // namespace offroad
