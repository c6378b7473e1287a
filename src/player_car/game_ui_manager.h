#pragma once
// HUD references without logic of their own. The driving controls are the
// three objects MobileControls, ChangeCameraButton and MoveCarButton, hidden
// and shown together.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class GameObject;
}

namespace offroad {

class GameUIManager : public eng::Behaviour {
 public:
  static inline eng::Ref<GameUIManager> obj;

  eng::Ref<eng::GameObject> MobileControls;
  eng::Ref<eng::GameObject> ChangeCameraButton;
  eng::Ref<eng::GameObject> MoveCarButton;

  void Awake() override;
  void SetDrivingControlsShown(bool shown);

  template <class V>
  void Visit(V& v) {
    v.field("MobileControls", MobileControls);
    v.field("ChangeCameraButton", ChangeCameraButton);
    v.field("MoveCarButton", MoveCarButton);
  }
};

}  // namespace offroad
