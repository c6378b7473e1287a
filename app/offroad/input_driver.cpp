#include "input_driver.h"

#include <algorithm>

#include "platform/input/input.h"
#include "ui_target.h"

namespace offroad::runner {
namespace {
// Key names with spaces ("left ctrl") are written with '_' in a script.
std::string KeyNameOf(const std::string& s) {
  std::string k = s;
  std::replace(k.begin(), k.end(), '_', ' ');
  return k;
}
}  // namespace

bool InputDriver::Begin(const ScriptAction& a, std::string& error) {
  switch (a.kind) {
    case ScriptAction::Kind::Key:
      if (!eng::InputFeed::SetKey(KeyNameOf(a.target), true)) {
        error = "unknown key '" + a.target + "'";
        return false;
      }
      ++keyHolds_[KeyNameOf(a.target)];
      return true;
    case ScriptAction::Kind::Tilt:
      eng::InputFeed::SetTilt(a.value);
      return true;
    case ScriptAction::Kind::Tap:
      return TapTarget(a.target, error);
    case ScriptAction::Kind::Hold:
      return PressTarget(a.target, a.line, error);
    case ScriptAction::Kind::Quit:
    case ScriptAction::Kind::Screenshot:  // the runner and its pilot take these
    case ScriptAction::Kind::DriveTo:
    case ScriptAction::Kind::Teleport:
      return true;
  }
  return true;
}

void InputDriver::End(const ScriptAction& a) {
  if (a.kind == ScriptAction::Kind::Key) {
    const std::string key = KeyNameOf(a.target);
    if (--keyHolds_[key] <= 0) {
      keyHolds_.erase(key);
      eng::InputFeed::SetKey(key, false);
    }
  }
  if (a.kind == ScriptAction::Kind::Hold) ReleaseTarget(a.line);
}

}  // namespace offroad::runner
