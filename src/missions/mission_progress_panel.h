#pragma once
// The presents progress panel, and the tutorial panel that follows it.
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace eng {
class Text;
}  // namespace eng

namespace offroad {

class MissionProgressPanel : public eng::Behaviour {
 public:
  eng::Ref<eng::Text> collectiblesProgress;
  void AnimationEnded();
  eng::Routine ShowNewTutorialPanel();
  template <class V>
  void Visit(V& v) {
    v.field("collectiblesProgress", collectiblesProgress);
    v.method("AnimationEnded", &MissionProgressPanel::AnimationEnded);
  }
};

}  // namespace offroad
