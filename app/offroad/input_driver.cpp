#include "input_driver.h"

#include <algorithm>

#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/ui/controls.h"
#include "platform/ui/ui.h"
#include "ui_target.h"

namespace offroad::runner {
namespace {
// Each script line's finger is its own touch.
int FingerOf(const ScriptAction& a) { return a.line; }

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
    case ScriptAction::Kind::Drag: {
      eng::UITarget t = eng::UI::FindPointerTargetByPath(a.target);
      if (!t.ok()) {
        error = t.message;
        return false;
      }
      Drag d{a, t.object, eng::UI::ScreenCenter(t.object), {}};
      d.at = d.from;
      eng::Log::Info("drag " + a.target);
      eng::InputFeed::TouchBegin(FingerOf(a), d.from);
      eng::PointerEventData e;
      e.pointerId = FingerOf(a);
      e.position = e.pressPosition = d.from;
      eng::UI::SendPointer(t.object, eng::PointerEvent::Down, e);
      eng::UI::SendPointer(t.object, eng::PointerEvent::BeginDrag, e);
      drags_.push_back(d);
      return true;
    }
    case ScriptAction::Kind::Quit:
    case ScriptAction::Kind::Screenshot:  // the runner and its pilot take these
    case ScriptAction::Kind::DriveTo:
    case ScriptAction::Kind::Teleport:
      return true;
  }
  return true;
}

void InputDriver::MoveTo(Drag& d, const eng::Vector2& p) {
  const eng::Vector2 delta = p - d.at;
  if (delta.x == 0 && delta.y == 0) return;
  d.at = p;
  eng::InputFeed::TouchMove(FingerOf(d.action), p);
  eng::PointerEventData e;
  e.pointerId = FingerOf(d.action);
  e.position = p;
  e.delta = delta;
  e.pressPosition = d.from;
  if (d.target) eng::UI::SendPointer(d.target.get(), eng::PointerEvent::Drag, e);
}

void InputDriver::Step(double now) {
  for (Drag& d : drags_) {
    const double k = std::clamp((now - d.action.at) / d.action.duration, 0.0, 1.0);
    MoveTo(d, d.from + eng::Vector2(d.action.dx, d.action.dy) * float(k));
  }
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
  if (a.kind == ScriptAction::Kind::Drag) {
    for (size_t i = 0; i < drags_.size(); ++i) {
      Drag& d = drags_[i];
      if (d.action.line != a.line) continue;
      MoveTo(d, d.from + eng::Vector2(a.dx, a.dy));
      eng::PointerEventData e;
      e.pointerId = FingerOf(a);
      e.position = d.at;
      e.pressPosition = d.from;
      if (d.target) {
        eng::UI::SendPointer(d.target.get(), eng::PointerEvent::EndDrag, e);
        eng::UI::SendPointer(d.target.get(), eng::PointerEvent::Up, e);
      }
      eng::InputFeed::TouchEnd(FingerOf(a));
      drags_.erase(drags_.begin() + long(i));
      break;
    }
  }
}

}  // namespace offroad::runner
