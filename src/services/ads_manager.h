#pragma once
// The ads and remote-configuration service. What the game shell reads of it
// so far; the start-up chain and the ad formats fill in the rest.
#include <memory>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class RewardedAd;
}

namespace offroad {

class AdsManager : public eng::Behaviour {
 public:
  static inline eng::Ref<AdsManager> obj;

  // Remote value: ads allowed before the tutorial is passed.
  static inline bool tutorial_ads_enable = true;
  // The analytics service is ready; the cloud sync sends user properties only then.
  static inline bool IsAnalyticsInitialized = false;

  void Awake() override;

  // The loaded rewarded ad, if any; the ad formats load and show it.
  std::shared_ptr<eng::RewardedAd> rewardedAd;

  // A rewarded ad is ready to show.
  bool IsRewardedLoaded();
  // The timed interstitial (shop opening, big-map closing).
  void TimedInterstitialShow();
  // An interstitial between two steps of play (accepting a mission, a car put back).
  void WatchInterstitialAd();
  int interstitialRequests = 0;  // asked for so far; the ad rules decide what shows
  template <class V>
  void Visit(V& v) {
    v.method("TimedInterstitialShow", &AdsManager::TimedInterstitialShow);
    v.method("WatchInterstitialAd", &AdsManager::WatchInterstitialAd);
  }
};

}  // namespace offroad
