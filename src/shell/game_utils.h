#pragma once
// The game's debug log: its lines reach the log only in the developer mode.
#include <string_view>

namespace offroad {

struct GameUtils {
  static void DebugLog(std::string_view text);
};

}  // namespace offroad
