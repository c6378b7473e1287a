#pragma once
// The completion notice; when its animation ends, the tutorial panel, level-up
// or toy that follows.
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace eng {
class GameObject;
class Text;
}  // namespace eng

namespace offroad {

class MissionCompleted : public eng::Behaviour {
 public:
  eng::Ref<eng::Text> descriptionText;
  eng::Ref<eng::Text> coinsReward;
  eng::Ref<eng::Text> gemsReward;
  eng::Ref<eng::Text> xpReward;
  eng::Ref<eng::GameObject> nextTutorialPanel;

  void AnimationEnded();
  eng::Routine ShowNewTutorialPanel();

  template <class V>
  void Visit(V& v) {
    v.field("descriptionText", descriptionText);
    v.field("coinsReward", coinsReward);
    v.field("gemsReward", gemsReward);
    v.field("xpReward", xpReward);
    v.field("nextTutorialPanel", nextTutorialPanel);
    v.method("AnimationEnded", &MissionCompleted::AnimationEnded);
  }
};

}  // namespace offroad
