#include "ownership/car_service_entry_point.h"

#include "platform/anim/animator.h"
#include "platform/core/reflect_json.h"
#include "platform/core/transform.h"
#include "platform/core/statics.h"

namespace offroad {

ENG_REGISTER_COMPONENT(CarServiceEntryPoint);
ENG_STATIC_RESET([] { CarServiceEntryPoint::obj = nullptr; });

void CarServiceEntryPoint::Awake() { obj = this; }

}  // namespace offroad
