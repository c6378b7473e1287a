/*
 * Passes a button press on to the current camera changer, then picks the button's icon from the
 * stored camera number. The icon follows the key and not the changer itself, so it is also right
 * when the button is enabled without a press.
 */
#include "player_car/change_camera_button.h"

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
#include "player_car/camera_changer.h"
#include "shell/core/keys.h"
#include "shell/core/show.h"
#include "shell/main_game_manager.h"
#include "vehicle/vehicle_controller.h"

namespace offroad {

using namespace eng;

ENG_REGISTER_COMPONENT(ChangeCameraButton);

// ---------------------------------------------------------------- ChangeCameraButton

void ChangeCameraButton::ChangeCamera() {
  // The camera moves on first, so that SetIcon reads the key after the change.
  if (CameraChanger::obj) CameraChanger::obj->NextCamera();
  SetIcon();
}

void ChangeCameraButton::SetIcon() {
  if (!buttonImage) return;
  const int stored = keys::CurrentCamera.Get();
  // 2 gives the cinematic icon and 1 the interior one; any other value falls back to the follow
  // icon.
  buttonImage->sprite = stored == 2 ? cinematicCameraIcon : stored == 1 ? interiorCameraIcon : cameraFollowIcon;
}

}  // namespace offroad
