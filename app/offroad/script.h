#pragma once
// The headless runner's input script: one action per line, "<seconds> <verb>
// <arguments>", at a time of the simulated clock. The verbs are listed once,
// in ScriptVerbs(), which the parser and --help both read; a new verb is a
// table entry here and a case in InputDriver. Blank lines and lines starting
// with '#' are skipped.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace offroad::runner {

struct ScriptAction {
  enum class Kind { Tap, Hold, Key, Tilt, Quit, Screenshot, DriveTo, Teleport, Drag, Type, MouseDrag, Scroll, Expect };
  Kind kind = Kind::Tap;
  double at = 0;         // seconds since start
  double duration = 0;   // hold, key and drag
  float value = 0;       // tilt; drive-to speed in km/h; scroll notches
  std::string target;    // object path, key name or screenshot file
  int line = 0;
  float x = 0, z = 0;    // drive-to and teleport
  float dx = 0, dy = 0;  // drag offset, pixels (x right, y down)
  bool fromGiven = false;
  float fromX = 0, fromY = 0;  // drag start inside the target, pixels from its top left
  // "+<seconds>": due that long after the lines before it were carried out
  // (drives arrived, holds released); `at` is then the earlier line's time.
  bool relative = false;
  double after = 0;
  std::string text;            // typed or expected text
};

struct ScriptError {
  int line = 0;
  std::string message;
};

struct ScriptVerb {
  const char* name;
  const char* arguments;  // as written after the verb, for messages and --help
  const char* help;
  ScriptAction::Kind kind;
  // Reads the words after the verb into `a`; false with `error`.
  bool (*parse)(std::span<const std::string> args, ScriptAction& a, std::string& error);
};
std::span<const ScriptVerb> ScriptVerbs();
// The script format and every verb, for --help.
std::string ScriptHelp();

// Parses the whole text. Malformed lines are reported and left out; the rest
// of the script stands. Actions come out in time order (file order for ties).
std::vector<ScriptAction> ParseScript(std::string_view text, std::vector<ScriptError>& errors);

}  // namespace offroad::runner
