#pragma once
// The headless runner's input script: one action per line,
//   <seconds> tap <object path>
//   <seconds> hold <object path> <seconds>
//   <seconds> key <key> <seconds>
//   <seconds> tilt <x>
//   <seconds> quit
// Blank lines and lines starting with '#' are skipped.
#include <string>
#include <string_view>
#include <vector>

namespace offroad::runner {

struct ScriptAction {
  enum class Kind { Tap, Hold, Key, Tilt, Quit };
  Kind kind = Kind::Tap;
  double at = 0;         // seconds since start
  double duration = 0;   // hold and key
  float value = 0;       // tilt
  std::string target;    // object path or key name
  int line = 0;
};

struct ScriptError {
  int line = 0;
  std::string message;
};

// Parses the whole text. Malformed lines are reported and left out; the rest
// of the script stands. Actions come out in time order (file order for ties).
std::vector<ScriptAction> ParseScript(std::string_view text, std::vector<ScriptError>& errors);

}  // namespace offroad::runner
