/*
 * Registers the two camera marker components with the engine's component system.
 */
#include "vehicle/vehicle_camera.h"

#include "platform/core/reflect_json.h"

namespace offroad {

ENG_REGISTER_COMPONENT(VehicleCamera);
ENG_REGISTER_COMPONENT(CameraInsideVehicle);

}  // namespace offroad
