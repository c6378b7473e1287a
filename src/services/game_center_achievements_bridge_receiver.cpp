/*
 * Registers the receiver component and hands each native message unchanged to the static bridge,
 * which does the parsing. It keeps no state, so it only needs to exist on the bridge's object.
 */
#include "services/game_center_achievements_bridge_receiver.h"

#include "persistence/base64.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "services/game_center_achievements_bridge.h"

namespace offroad {

using namespace eng;

ENG_REGISTER_COMPONENT(GameCenterAchievementsBridgeReceiver);

void GameCenterAchievementsBridgeReceiver::OnNativeMessage(const std::string& message) {
  GameCenterAchievementsBridge::HandleNativeMessage(message);
}

}  // namespace offroad
