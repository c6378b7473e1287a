/*
 * Registers a component without data whose mere presence matters: the camera changer looks for it
 * on the chosen camera, and finding it muffles the car's sound, restores the toys' size and shows
 * the driver's hands.
 */
#include "player_car/camera_inside_vehicle.h"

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

ENG_REGISTER_COMPONENT(CameraInsideVehicle);

}  // namespace offroad
