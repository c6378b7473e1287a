#pragma once
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Text;
}  // namespace eng

namespace offroad {

// The level-up panel (MainGameManager::levelUpPanel).
class LevelUp : public eng::Behaviour {
 public:
  eng::Ref<eng::Text> coinsReward;
  eng::Ref<eng::Text> gemsReward;

  // Animation event at the end of the panel's animation.
  void AnimationEnded();

  template <class V>
  void Visit(V& v) {
    v.field("coinsReward", coinsReward);
    v.field("gemsReward", gemsReward);
    v.method("AnimationEnded", &LevelUp::AnimationEnded);
  }
};

}  // namespace offroad
