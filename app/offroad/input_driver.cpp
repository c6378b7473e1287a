/*
 * Turns script actions into keys, touches, mouse input and text on the platform's input and UI
 * layers. Begin starts an action and finishes the momentary kinds by itself. A hold, key or drag
 * stays down until End gets the same action, and Step moves the running drags in between, so it
 * has to be called each frame. What lasts between calls is the list of drags and a count per held
 * key; the script line number is both the finger's id and how End finds its drag.
 */
#include "input_driver.h"

#include <algorithm>
#include <optional>

#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/render/screen.h"
#include "platform/ui/controls.h"
#include "platform/ui/hit_test.h"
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
      // Counted only once the key was accepted. Two overlapping lines on one key bring this to 2;
      // the first End lowers it to 1 and the key stays down, the second reaches 0 and lets it go.
      ++keyHolds_[KeyNameOf(a.target)];
      return true;
    case ScriptAction::Kind::Tilt:
      eng::InputFeed::SetTilt(a.value);
      return true;
    case ScriptAction::Kind::Tap:
      return TapTarget(a.target, FingerOf(a), error);
    case ScriptAction::Kind::Hold:
      return PressTarget(a.target, FingerOf(a), error);
    case ScriptAction::Kind::Drag: {
      std::optional<eng::Vector2> from;
      if (a.fromGiven) from = eng::Vector2(a.fromX, a.fromY);
      Drag d{a, {}, {}};
      std::string pixel;
      if (!AimAt(a.target, false, from, d.from, pixel, error)) return false;
      d.at = d.from;
      eng::Log::Info("drag " + a.target + " at " + pixel);
      eng::Finger::Down(FingerOf(a), d.from);
      drags_.push_back(d);
      return true;
    }
    case ScriptAction::Kind::Type: {
      if (!TapTarget(a.target, FingerOf(a), error)) return false;
      // The tap has to give a field the focus; null here means the target was something else.
      eng::InputField* field = eng::InputField::Focused();
      if (!field) {
        error = "'" + a.target + "' took no keyboard: it is not a text field";
        return false;
      }
      // As a player clears the field first.
      while (field->Backspace()) {
      }
      if (!field->Type(a.text)) {
        error = "'" + a.target + "' refused the text";
        return false;
      }
      field->EndEdit();
      eng::InputField::ClearFocus();
      return true;
    }
    case ScriptAction::Kind::MouseDrag: {
      const int px = int(a.fromX), py = int(a.fromY);
      if (px < 0 || py < 0 || px >= eng::Screen::width || py >= eng::Screen::height) {
        error = "mouse-drag: (" + std::to_string(px) + ", " + std::to_string(py) + ") lies off the screen";
        return false;
      }
      Drag d{a, eng::PixelToScreen(px, py), {}};
      d.at = d.from;
      eng::Log::Info("mouse-drag at (" + std::to_string(px) + ", " + std::to_string(py) + ")");
      eng::Mouse::Button(0, true, d.from);
      drags_.push_back(d);
      return true;
    }
    case ScriptAction::Kind::Scroll:
      eng::InputFeed::AddMouseScroll({0, a.value});
      return true;
    case ScriptAction::Kind::Expect:
      return ExpectText(a.target, a.text, error);
    case ScriptAction::Kind::Quit:
    case ScriptAction::Kind::Screenshot:  // the runner and its pilot take these
    case ScriptAction::Kind::DriveTo:
    case ScriptAction::Kind::Teleport:
      return true;
  }
  return true;
}

void InputDriver::MoveTo(Drag& d, const eng::Vector2& p) {
  if (p.x == d.at.x && p.y == d.at.y) return;
  d.at = p;
  if (d.action.kind == ScriptAction::Kind::MouseDrag) eng::Mouse::Move(p);
  else eng::Finger::Move(FingerOf(d.action), p);
}

// The script's offset runs down the screen; screen points run up.
eng::Vector2 InputDriver::Along(const Drag& d, double k) {
  // With dy = 100 and k = 0.5 the point lies 50 below the start, hence the minus sign.
  return d.from + eng::Vector2(d.action.dx, -d.action.dy) * float(k);
}

void InputDriver::Step(double now) {
  for (Drag& d : drags_) {
    // Progress follows the scheduled time, not the frame that began the drag: at 2, duration 0.5
    // and now 2.25 give k = 0.5. The clamp keeps a late frame from overshooting.
    const double k = std::clamp((now - d.action.at) / d.action.duration, 0.0, 1.0);
    MoveTo(d, Along(d, k));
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
  if (a.kind == ScriptAction::Kind::Drag || a.kind == ScriptAction::Kind::MouseDrag) {
    for (size_t i = 0; i < drags_.size(); ++i) {
      Drag& d = drags_[i];
      if (d.action.line != a.line) continue;
      // Frames seldom land exactly on the end time, so the pointer is first taken to its full
      // offset and then released there.
      MoveTo(d, Along(d, 1));
      if (a.kind == ScriptAction::Kind::MouseDrag) eng::Mouse::Button(0, false, d.at);
      else eng::Finger::Up(FingerOf(a), d.at);
      drags_.erase(drags_.begin() + long(i));
      break;
    }
  }
}

}  // namespace offroad::runner
