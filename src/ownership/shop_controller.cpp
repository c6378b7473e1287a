#include "ownership/shop_controller.h"

#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"

namespace offroad {

ENG_REGISTER_COMPONENT(ShopController);
ENG_STATIC_RESET([] { ShopController::obj = nullptr; });

void ShopController::Awake() { obj = this; }

}  // namespace offroad
