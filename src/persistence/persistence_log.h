#pragma once
// Where the codecs report repaired values. Defaults to stderr until the game
// routes it to its own log.
#include <functional>
#include <string_view>

namespace offroad {

using PersistenceLogSink = std::function<void(std::string_view)>;

// An empty sink restores the stderr default.
void SetPersistenceLogSink(PersistenceLogSink sink);
void PersistenceLog(std::string_view line);

}  // namespace offroad
