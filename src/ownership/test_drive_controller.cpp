#include "ownership/test_drive_controller.h"

#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"

namespace offroad {

ENG_REGISTER_COMPONENT(TestDriveController);
ENG_STATIC_RESET([] { TestDriveController::obj = nullptr; });

void TestDriveController::Awake() { obj = this; }

}  // namespace offroad
