/*
 * Passes the state of one on-screen steering button to MobileInputManager on each frame, with
 * steerLeftButton choosing the side it drives.
 */
#include "player_car/steering_button.h"

#include <algorithm>
#include <cmath>

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/services/haptics.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "player_car/camera_changer.h"
#include "player_car/mobile_input_manager.h"
#include "shell/core/keys.h"
#include "vehicle/vehicle_changer.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/wheel_controller.h"

namespace offroad {

using namespace eng;

ENG_REGISTER_COMPONENT(SteeringButton);

// ---------------------------------------------------------------- SteeringButton

void SteeringButton::Update() {
  MobileInputManager* m = MobileInputManager::obj;
  if (!m) return;
  // The off call is repeated on each frame while steering is false, not sent once on release. A
  // button calls only its own side, so holding it sends nothing for the other.
  if (steerLeftButton)
    steering ? m->SteerLeftOn() : m->SteerLeftOff();
  else
    steering ? m->SteerRightOn() : m->SteerRightOff();
}

}  // namespace offroad
