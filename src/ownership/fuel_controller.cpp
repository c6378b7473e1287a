#include "ownership/fuel_controller.h"

#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"

namespace offroad {

ENG_REGISTER_COMPONENT(FuelController);
ENG_STATIC_RESET([] { FuelController::obj = nullptr; });

void FuelController::Awake() { obj = this; }

}  // namespace offroad
