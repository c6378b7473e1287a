#pragma once
// A button that offers coins or gems for a rewarded ad, showing the amount.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Text;
}

namespace offroad {

class WatchAdForReward : public eng::Behaviour {
 public:
  bool coins = false;
  bool gems = false;
  eng::Ref<eng::Text> value;

  void OnEnable() override;
  void WatchRewardedNow();

  template <class V>
  void Visit(V& v) {
    v.field("coins", coins);
    v.field("gems", gems);
    v.field("value", value);
    v.method("WatchRewardedNow", &WatchAdForReward::WatchRewardedNow);
  }
};

}  // namespace offroad
