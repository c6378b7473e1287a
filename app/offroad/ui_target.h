#pragma once
// Script targets: UI objects found by path and pressed as a finger would.
#include <string>

namespace offroad::runner {

// Each is false with `error` (naming the path and why) when the target is
// missing, ambiguous, hidden or not interactable; nothing is pressed then.
bool TapTarget(const std::string& path, std::string& error);
bool PressTarget(const std::string& path, std::string& error);
void ReleaseTarget(const std::string& path);

}  // namespace offroad::runner
