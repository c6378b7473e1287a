#pragma once
// Script targets: UI objects found by path and pressed as a finger would.
#include <string>

namespace offroad::runner {

// Each is false with `error` (naming the path and why) when the target is
// missing, ambiguous, hidden or not interactable; nothing is pressed then.
// A hold is a finger of its own (`finger`, one per script line), so two
// overlapping holds on one control are released one at a time.
bool TapTarget(const std::string& path, std::string& error);
bool PressTarget(const std::string& path, int finger, std::string& error);
void ReleaseTarget(int finger);

}  // namespace offroad::runner
