/*
 * Turns the text of an input script into timed actions, and builds the help text from the same
 * verb table. Each line is split into words, its time is read, the verb is looked up in kVerbs,
 * the number of arguments is checked, and the verb's own function fills the action. The count
 * check must come first, since those functions index their arguments without testing the size. A
 * line that fails at one of these steps leaves one error and no action. Whether a target exists is
 * not asked here.
 */
#include "script.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>

namespace offroad::runner {
namespace {

// An empty word is refused first, because strtod would stop at its start, which is also its end,
// and it would pass as 0. Trailing characters fail the comparison below, so "2s" is no number.
// `out` may be written even when the result is false.
bool ParseNumber(const std::string& s, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  // Script numbers land in floats: one past a float's range is no number.
  return end == s.c_str() + s.size() && std::isfinite(out) && std::fabs(out) <= std::numeric_limits<float>::max();
}

// Splits at runs of white space and knows no quoting, so an argument cannot hold a space; typed
// and expected texts write '_' instead.
std::vector<std::string> Split(std::string_view line) {
  std::vector<std::string> out;
  std::istringstream in{std::string(line)};
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

bool Length(const std::string& word, const char* what, double& out, std::string& error) {
  if (ParseNumber(word, out) && out > 0) return true;
  error = std::string("expected a ") + what + " time above zero, got '" + word + "'";
  return false;
}

bool ParseTap(std::span<const std::string> args, ScriptAction& a, std::string&) {
  a.target = args[0];
  return true;
}
bool ParseHold(std::span<const std::string> args, ScriptAction& a, std::string& error) {
  a.target = args[0];
  return Length(args[1], "hold", a.duration, error);
}
bool ParseKey(std::span<const std::string> args, ScriptAction& a, std::string& error) {
  a.target = args[0];
  return Length(args[1], "key", a.duration, error);
}
bool ParseTilt(std::span<const std::string> args, ScriptAction& a, std::string& error) {
  double v = 0;
  if (!ParseNumber(args[0], v)) {
    error = "expected a tilt number, got '" + args[0] + "'";
    return false;
  }
  a.value = float(v);
  return true;
}
// Script coordinates are pixels, x right and y down, as the log prints them.
bool ParsePixels(const std::string& x, const std::string& y, const char* what, float& ox, float& oy,
                 std::string& error) {
  double dx = 0, dy = 0;
  // The limit applies to both signs, as an offset may go left or up. ox and oy are written only
  // once both numbers have passed.
  if (!ParseNumber(x, dx) || !ParseNumber(y, dy) || std::fabs(dx) > 1e5 || std::fabs(dy) > 1e5) {
    error = std::string("expected ") + what + " in pixels, got '" + x + " " + y + "'";
    return false;
  }
  ox = float(dx);
  oy = float(dy);
  return true;
}
bool ParseDrag(std::span<const std::string> args, ScriptAction& a, std::string& error) {
  a.target = args[0];
  if (!ParsePixels(args[1], args[2], "a drag offset", a.dx, a.dy, error)) return false;
  if (!Length(args[3], "drag", a.duration, error)) return false;
  // The verb table allows 4 or 6 arguments here, so a fifth word guarantees a sixth and args[5]
  // exists.
  if (args.size() > 4) {
    a.fromGiven = true;
    return ParsePixels(args[4], args[5], "a start point inside the target", a.fromX, a.fromY, error);
  }
  return true;
}
// The left mouse button pressed at a window pixel and moved by the offset.
bool ParseMouseDrag(std::span<const std::string> args, ScriptAction& a, std::string& error) {
  // The start reuses fromX and fromY, but in window pixels; for `drag` they count from the
  // target's top left. `target` stays empty.
  if (!ParsePixels(args[0], args[1], "a window point", a.fromX, a.fromY, error)) return false;
  a.fromGiven = true;
  if (!ParsePixels(args[2], args[3], "a drag offset", a.dx, a.dy, error)) return false;
  return Length(args[4], "mouse-drag", a.duration, error);
}
bool ParseScroll(std::span<const std::string> args, ScriptAction& a, std::string& error) {
  double v = 0;
  if (!ParseNumber(args[0], v) || std::fabs(v) > 1000) {
    error = "expected wheel notches (up positive), got '" + args[0] + "'";
    return false;
  }
  a.value = float(v);
  return true;
}
bool ParseExpect(std::span<const std::string> args, ScriptAction& a, std::string&) {
  a.target = args[0];
  a.text = args[1];
  // Only the text is changed, the path keeps its underscores: "Game_Over" is compared as "Game
  // Over". An underscore in the shown text therefore cannot be asked for.
  std::replace(a.text.begin(), a.text.end(), '_', ' ');
  return true;
}
// '_' stands for a space, as in key names.
bool ParseType(std::span<const std::string> args, ScriptAction& a, std::string&) {
  a.target = args[0];
  a.text = args[1];
  std::replace(a.text.begin(), a.text.end(), '_', ' ');
  return true;
}
bool ParseQuit(std::span<const std::string>, ScriptAction&, std::string&) { return true; }
bool ParseScreenshot(std::span<const std::string> args, ScriptAction& a, std::string&) {
  a.target = args[0];
  return true;
}
// Shared by drive-to and teleport. A teleport line takes exactly two arguments, so the speed check
// is skipped for it and `value` gets the default of 40.
bool ParsePoint(std::span<const std::string> args, ScriptAction& a, std::string& error) {
  double x = 0, z = 0, kmh = 40;
  // Beyond any map, and far from where a float stops being a number.
  if (!ParseNumber(args[0], x) || !ParseNumber(args[1], z) || std::fabs(x) > 1e6 || std::fabs(z) > 1e6) {
    error = "expected x and z in metres, got '" + args[0] + " " + args[1] + "'";
    return false;
  }
  if (args.size() > 2 && (!ParseNumber(args[2], kmh) || kmh <= 0 || kmh > 250)) {
    error = "expected a speed in km/h in (0, 250], got '" + args[2] + "'";
    return false;
  }
  a.x = float(x);
  a.z = float(z);
  a.value = float(kmh);
  return true;
}

// The argument strings are more than help: ArgumentCounts reads their brackets to decide how many
// words a line may have. Changing one changes what is accepted, and the verb's function must index
// to match. "<object path>" counts as one argument in spite of its space.
constexpr ScriptVerb kVerbs[] = {
    {"tap", "<object path>", "taps a UI target (down, up, click) as a finger would", ScriptAction::Kind::Tap, ParseTap},
    {"hold", "<object path> <seconds>", "presses a UI target and releases it after the time (held touch controls)",
     ScriptAction::Kind::Hold, ParseHold},
    {"key", "<key> <seconds>", "holds a key (names as in input.json; '_' for a space, e.g. left_ctrl)",
     ScriptAction::Kind::Key, ParseKey},
    {"tilt", "<x>", "sets the device tilt, -1 (left) to 1 (right)", ScriptAction::Kind::Tilt, ParseTilt},
    {"screenshot", "<file>", "writes the next drawn frame as PNG (windowed runs)", ScriptAction::Kind::Screenshot,
     ParseScreenshot},
    {"drive-to", "<x> <z> [<km/h>]",
     "drives the player's car to a point with the arrow keys (default 40 km/h); lines queue, a point with another "
     "queued behind is passed through, the last is a stop within 3 m; gives up after a timeout",
     ScriptAction::Kind::DriveTo, ParsePoint},
    {"teleport", "<x> <z>", "puts the player's car on the ground at a point, at rest (test set-up)",
     ScriptAction::Kind::Teleport, ParsePoint},
    {"drag", "<object path> <dx> <dy> <seconds> [<from-x> <from-y>]",
     "one finger down on a UI target (its centre, or from-x, from-y pixels from its top left), moved by the\n"
     "                                          offset (pixels, x right, y down) over the time, then lifted (wheel, ghost car)",
     ScriptAction::Kind::Drag, ParseDrag},
    {"type", "<object path> <text>",
     "taps a text field, types the text in place of what it held ('_' for a space), then ends the editing as\n"
     "                                          return does",
     ScriptAction::Kind::Type, ParseType},
    {"mouse-drag", "<x> <y> <dx> <dy> <seconds>",
     "the mouse's left button pressed at a window pixel (x right, y down), moved by the offset over the time,\n"
     "                                          then released, as the window's mouse does (it is the first finger too)",
     ScriptAction::Kind::MouseDrag, ParseMouseDrag},
    {"scroll", "<notches>", "turns the mouse wheel (up positive)", ScriptAction::Kind::Scroll, ParseScroll},
    {"expect", "<object path> <text>",
     "checks the text shown on a target (its own text, else its first text below), '_' for a space; a line\n"
     "                                          not carried out when it differs",
     ScriptAction::Kind::Expect, ParseExpect},
    {"quit", "", "ends the run", ScriptAction::Kind::Quit, ParseQuit},
};

// The numbers of arguments a verb takes: its required ones, then each
// bracketed group of optional ones, all of a group or none of it.
std::vector<size_t> ArgumentCounts(const ScriptVerb& v) {
  // For drive-to's "<x> <z> [<km/h>]" the list goes {0}, {1}, {2}, then {2, 2} at the bracket and
  // {2, 3} at the last '<', so two or three arguments are allowed.
  std::vector<size_t> counts{0};
  bool inGroup = false;
  for (const char* c = v.arguments; *c; ++c) {
    if (*c == '[') {
      inGroup = true;
      // The new count starts from the longest form so far, so a second group could be given only
      // together with the first.
      counts.push_back(counts.back());
    } else if (*c == ']') {
      inGroup = false;
    } else if (*c == '<') {
      // A required argument raises every count, one inside a group just the newest.
      if (inGroup) ++counts.back();
      else
        for (size_t& n : counts) ++n;
    }
  }
  return counts;
}

std::string Usage(const ScriptVerb& v) {
  std::string u = std::string("usage: <seconds> ") + v.name;
  if (*v.arguments) u += std::string(" ") + v.arguments;
  return u;
}

}  // namespace

std::span<const ScriptVerb> ScriptVerbs() { return kVerbs; }

std::string ScriptHelp() {
  std::string out =
      "Script (--script FILE): one action per line, '<seconds> <action> <arguments>', at a time in\n"
      "seconds of the simulated clock, or '+<seconds>': that long after every line before it was\n"
      "carried out (drives arrived, holds released; a '+0' drive-to right after a drive-to joins its route);\n"
      "blank lines and lines starting with '#' are skipped. An object\n"
      "path starts at a root object's name (Canvas/StartScreen/PlayButton). A malformed line, or a\n"
      "target that is missing, ambiguous, hidden or not interactable, is reported with its line number\n"
      "and the rest of the script goes on; the run ends when the script has ended, or at --frames.\n"
      "Actions:\n";
  for (const ScriptVerb& v : kVerbs) {
    std::string head = std::string("  <seconds> ") + v.name + (*v.arguments ? std::string(" ") + v.arguments : "");
    // The help column starts at 42, or two spaces past a longer head: tap's 29 characters are
    // padded to 42, drag's 70 to 72.
    head.resize(std::max<size_t>(head.size() + 2, 42), ' ');
    out += head + v.help + "\n";
  }
  return out;
}

std::vector<ScriptAction> ParseScript(std::string_view text, std::vector<ScriptError>& errors) {
  std::vector<ScriptAction> actions;
  int lineNo = 0;
  size_t pos = 0;
  // With `<=` the text after the last newline is a line too, even when it is empty. For "a\nb"
  // (size 3) pos goes 0, 2, 4; setting it to size + 1 is what ends the loop.
  while (pos <= text.size()) {
    size_t nl = text.find('\n', pos);
    std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    auto words = Split(line);
    if (words.empty() || words[0][0] == '#') continue;
    auto fail = [&](const std::string& why) { errors.push_back({lineNo, why}); };
    ScriptAction a;
    a.line = lineNo;
    // Tested before the plain time because strtod takes a leading plus: "+2" would otherwise pass
    // as the absolute time 2. A lone '+' leaves an empty string, which ParseNumber refuses.
    if (words[0][0] == '+') {
      if (!ParseNumber(words[0].substr(1), a.after) || a.after < 0) {
        fail("expected seconds after '+', got '" + words[0] + "'");
        continue;
      }
      a.relative = true;
      // The time is that of the last accepted line in file order, without the delay: after "5 tap
      // A", a "+2 tap B" gets `at` 5 and `after` 2. With no line before it, it gets 0.
      a.at = actions.empty() ? 0 : actions.back().at;
    } else if (!ParseNumber(words[0], a.at) || a.at < 0) {
      fail("expected a time in seconds, got '" + words[0] + "'");
      continue;
    }
    if (words.size() < 2) {
      fail("expected an action after the time");
      continue;
    }
    const ScriptVerb* verb = nullptr;
    for (const ScriptVerb& v : kVerbs)
      if (words[1] == v.name) verb = &v;
    if (!verb) {
      std::string names;
      for (const ScriptVerb& v : kVerbs) names += (names.empty() ? "" : ", ") + std::string(v.name);
      fail("unknown action '" + words[1] + "' (" + names + ")");
      continue;
    }
    // At least two words are known to be there, so the subtraction cannot wrap. "3 drive-to 10 20
    // 60" has 5 words, giving 3, which is in {2, 3}.
    if (const auto counts = ArgumentCounts(*verb); std::find(counts.begin(), counts.end(), words.size() - 2) == counts.end()) {
      fail(Usage(*verb));
      continue;
    }
    a.kind = verb->kind;
    std::string error;
    if (!verb->parse(std::span<const std::string>(words).subspan(2), a, error)) {
      fail(error);
      continue;
    }
    actions.push_back(std::move(a));
  }
  // Stability matters for '+' lines: they share their time with the line they follow, and could
  // otherwise end up ahead of it.
  std::stable_sort(actions.begin(), actions.end(),
                   [](const ScriptAction& x, const ScriptAction& y) { return x.at < y.at; });
  return actions;
}

}  // namespace offroad::runner
