#include "services/watch_ad_for_reward.h"

#include <string>

#include "platform/core/reflect_json.h"
#include "platform/ui/graphic.h"
#include "services/ads_manager.h"
#include "shell/core/ui_access.h"

namespace offroad {

ENG_REGISTER_COMPONENT(WatchAdForReward);

void WatchAdForReward::OnEnable() {
  if (coins)
    ui::SetText(value.get(), std::to_string(AdsManager::coins_by_rewarded));
  else if (gems)
    ui::SetText(value.get(), std::to_string(AdsManager::gems_by_rewarded));
}

void WatchAdForReward::WatchRewardedNow() {
  AdsManager* ads = AdsManager::obj.get();
  if (!ads || (!coins && !gems)) return;
  ads->MuteForAd();
  ads->WatchRewardedAd(coins ? "coins" : "gems");
  // A refused show (a flow already running, no ad ready) leaves no ad to
  // bring the sound back: do it here.
  ads->RestoreMuteIfNoAd();
}

}  // namespace offroad
