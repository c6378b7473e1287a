#include "ownership/car_service_controller.h"

#include "platform/anim/animator.h"
#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"

namespace offroad {

ENG_REGISTER_COMPONENT(CarServiceController);
ENG_STATIC_RESET([] { CarServiceController::obj = nullptr; });

void CarServiceController::Awake() { obj = this; }

}  // namespace offroad
