#include "shell/user_panel.h"

#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "platform/ui/graphic.h"

namespace offroad {

ENG_REGISTER_COMPONENT(UserPanel);
ENG_STATIC_RESET([] { UserPanel::obj = nullptr; });

void UserPanel::Awake() { obj = this; }

}  // namespace offroad
