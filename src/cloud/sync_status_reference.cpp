/*
 * Registers the marker component that SynchronizationManager looks up by type to reach the status
 * panel's object. It has no fields and its Visit is empty, so the manager does all the work of
 * showing, filling and hiding the panel.
 */
#include "cloud/sync_status_reference.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>

#include "ownership/ownership_rules.h"
#include "persistence/serialization.h"
#include "platform/core/reflect_json.h"
#include "platform/core/routine.h"
#include "platform/core/statics.h"
#include "platform/core/world.h"
#include "platform/localization/localization.h"
#include "platform/log/log.h"
#include "platform/services/analytics.h"
#include "platform/store/player_prefs.h"
#include "platform/ui/graphic.h"
#include "services/ads_manager.h"
#include "shell/content_manager.h"
#include "shell/core/keys.h"
#include "shell/core/persistent.h"
#include "shell/main_game_manager.h"
#include "shell/main_menu.h"
#include "shell/my_real_time_played.h"

namespace offroad {

using namespace eng;

ENG_REGISTER_COMPONENT(SyncStatusReference);

}  // namespace offroad
