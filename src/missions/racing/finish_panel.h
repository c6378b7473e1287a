#pragma once
// The win: the trophy, one more trophy counted, the next level unlocked and
// the reward waiting for the open world (which pays it on return).
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class GameObject;
}

namespace offroad {

class FinishPanel : public eng::Behaviour {
 public:
  static inline eng::Ref<FinishPanel> obj;
  static inline int earnedPoints = 0;
  static inline bool needReward = false;  // survives the way back to the world

  eng::Ref<eng::GameObject> finishPanel, mudImage, mainMenuBtn;

  void Awake() override;
  void OnDestroy() override;
  void ActivateFinishPanel();

  template <class V>
  void Visit(V& v) {
    v.field("finishPanel", finishPanel);
    v.field("mudImage", mudImage);
    v.field("mainMenuBtn", mainMenuBtn);
  }
};

}  // namespace offroad
