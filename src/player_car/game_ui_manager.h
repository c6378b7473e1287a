/*
 * Gathers references to HUD objects in one component, which other code can reach through a static
 * reference once it has woken.
 */
#pragma once
// The car's HUD objects that many parts of the game show and hide. The driving
// controls are MobileControls, ChangeCameraButton and MoveCarButton, hidden
// and shown together.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class GameObject;
}

namespace offroad {

class GameUIManager : public eng::Behaviour {
 public:
  // Empty until Awake runs, and emptied again by the static reset; a second instance that wakes
  // replaces the first.
  static inline eng::Ref<GameUIManager> obj;

  eng::Ref<eng::GameObject> checkPointText;
  eng::Ref<eng::GameObject> wrongWayText;
  eng::Ref<eng::GameObject> checkPointArrow;
  eng::Ref<eng::GameObject> timerText;
  eng::Ref<eng::GameObject> MobileControls;
  eng::Ref<eng::GameObject> MoveCameraButton;
  eng::Ref<eng::GameObject> ChangeCameraButton;
  eng::Ref<eng::GameObject> MoveCarButton;
  eng::Ref<eng::GameObject> ApplyMovementButton;
  eng::Ref<eng::GameObject> CancelMovementButton;
  eng::Ref<eng::GameObject> FinishTimeResults;

  void Awake() override;
  // Touches just the three driving controls; the move, apply and cancel buttons keep their state.
  void SetDrivingControlsShown(bool shown);

  // The quoted names are what a visitor sees, so renaming a member does not change them by itself.
  template <class V>
  void Visit(V& v) {
    v.field("checkPointText", checkPointText);
    v.field("wrongWayText", wrongWayText);
    v.field("checkPointArrow", checkPointArrow);
    v.field("timerText", timerText);
    v.field("MobileControls", MobileControls);
    v.field("MoveCameraButton", MoveCameraButton);
    v.field("ChangeCameraButton", ChangeCameraButton);
    v.field("MoveCarButton", MoveCarButton);
    v.field("ApplyMovementButton", ApplyMovementButton);
    v.field("CancelMovementButton", CancelMovementButton);
    v.field("FinishTimeResults", FinishTimeResults);
  }
};

}  // namespace offroad
