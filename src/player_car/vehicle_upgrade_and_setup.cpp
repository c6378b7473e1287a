#include "player_car/vehicle_upgrade_and_setup.h"

#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"

namespace offroad {

ENG_REGISTER_COMPONENT(VehicleUpgradeAndSetup);
ENG_STATIC_RESET([] { VehicleUpgradeAndSetup::obj = nullptr; });

void VehicleUpgradeAndSetup::Awake() { obj = this; }
void VehicleUpgradeAndSetup::CheckAdditives() {}

}  // namespace offroad
