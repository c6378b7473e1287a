/*
 * Checks the debug flag on every call, so switching it takes effect immediately.
 */
#include "shell/game_utils.h"

#include "platform/log/log.h"
#include "shell/hidden_menu.h"

namespace offroad {

void GameUtils::DebugLog(std::string_view text) {
  if (HiddenMenu::debugMode) eng::Log::Info(text);
}

}  // namespace offroad
