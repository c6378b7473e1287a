/*
 * Publishes drag and tap state from pointer events through static fields, so readers need no
 * reference to the component. OnDrag stores the latest movement, and Update ends a drag whose
 * movement has stopped changing.
 */
#include "player_car/move_camera_button.h"

#include <algorithm>
#include <cmath>

#include "missions/boxes_controller.h"
#include "ownership/garage_camera_trigger.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/ui/graphic.h"
#include "shell/core/keys.h"
#include "shell/core/show.h"
#include "shell/main_game_manager.h"
#include "vehicle/vehicle_controller.h"

namespace offroad {

using namespace eng;

ENG_REGISTER_COMPONENT(MoveCameraButton);
ENG_STATIC_RESET([] {
  MoveCameraButton::existTouch = false;
  MoveCameraButton::existClick = false;
  MoveCameraButton::touchDeltaPosition = Vector2(0, 0);
});

// ---------------------------------------------------------------- MoveCameraButton

void MoveCameraButton::OnDrag(const PointerEventData& e) {
  existTouch = true;
  touchDeltaPosition = e.delta;
}

void MoveCameraButton::OnEndDrag(const PointerEventData&) { existTouch = false; }

void MoveCameraButton::OnPointerClick(const PointerEventData&) { existClick = true; }

void MoveCameraButton::Update() {
  // Without a new OnDrag the old delta would stay in force and readers would go on seeing
  // movement. Frames whose delta matches the previous one, within 0.00001, are counted, and the
  // sixth clears the drag.
  if (existTouch) {
    const Vector2 d = touchDeltaPosition - lastTouchDeltaPosition;
    if (d.x * d.x + d.y * d.y < 1e-10f && ++checkCount >= 6) {
      touchDeltaPosition = Vector2(0, 0);
      existTouch = false;
      checkCount = 0;
    }
  }
  // Stored on every frame, with or without a touch, so the next comparison is against the frame
  // just before.
  lastTouchDeltaPosition = touchDeltaPosition;
}

}  // namespace offroad
