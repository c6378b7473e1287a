/*
 * Registers the marker and clears its singleton on a statics reset, leaving no old stand behind.
 */
#include "player_car/camera_follow_target_reference.h"

#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"

namespace offroad {

ENG_REGISTER_COMPONENT(CameraFollowTargetReference);
ENG_STATIC_RESET([] { CameraFollowTargetReference::obj = nullptr; });

}  // namespace offroad
