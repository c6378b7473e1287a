#pragma once
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/mathf.h"
#include "platform/ui/controls.h"
#include "vehicle/vehicle_common.h"

namespace offroad {

// The HUD's drag area: drags orbit the chase camera and turn the cabin one;
// a tap is seen by every component for one frame.
class MoveCameraButton : public eng::Behaviour, public eng::PointerHandler {
 public:
  // Its late step clears the tap after everyone else's.
  static constexpr int kExecutionOrder = 1000;
  static inline bool existTouch = false;
  static inline bool existClick = false;
  static inline Vector2 touchDeltaPosition{0, 0};
  Vector2 lastTouchDeltaPosition{0, 0};
  int checkCount = 0;

  void Awake() override { existTouch = false; }
  void Update() override;
  void LateUpdate() override { existClick = false; }
  void OnDrag(const eng::PointerEventData& e) override;
  void OnEndDrag(const eng::PointerEventData& e) override;
  void OnPointerClick(const eng::PointerEventData& e) override;

  template <class V>
  void Visit(V&) {}
};

}  // namespace offroad
