#include "script.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace offroad::runner {
namespace {

bool ParseNumber(const std::string& s, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return end == s.c_str() + s.size() && std::isfinite(out);
}

std::vector<std::string> Split(std::string_view line) {
  std::vector<std::string> out;
  std::istringstream in{std::string(line)};
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

}  // namespace

std::vector<ScriptAction> ParseScript(std::string_view text, std::vector<ScriptError>& errors) {
  std::vector<ScriptAction> actions;
  int lineNo = 0;
  size_t pos = 0;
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
    if (!ParseNumber(words[0], a.at) || a.at < 0) {
      fail("expected a time in seconds, got '" + words[0] + "'");
      continue;
    }
    if (words.size() < 2) {
      fail("expected an action after the time");
      continue;
    }
    const std::string& verb = words[1];
    if (verb == "tap" || verb == "hold") {
      const size_t need = verb == "tap" ? 3 : 4;
      if (words.size() != need) {
        fail(verb == "tap" ? "usage: <seconds> tap <object path>" : "usage: <seconds> hold <object path> <seconds>");
        continue;
      }
      a.kind = verb == "tap" ? ScriptAction::Kind::Tap : ScriptAction::Kind::Hold;
      a.target = words[2];
      if (verb == "hold" && (!ParseNumber(words[3], a.duration) || a.duration <= 0)) {
        fail("expected a hold time above zero, got '" + words[3] + "'");
        continue;
      }
    } else if (verb == "key") {
      if (words.size() != 4) {
        fail("usage: <seconds> key <key> <seconds>");
        continue;
      }
      a.kind = ScriptAction::Kind::Key;
      a.target = words[2];
      if (!ParseNumber(words[3], a.duration) || a.duration <= 0) {
        fail("expected a key time above zero, got '" + words[3] + "'");
        continue;
      }
    } else if (verb == "tilt") {
      double v = 0;
      if (words.size() != 3 || !ParseNumber(words[2], v)) {
        fail("usage: <seconds> tilt <x>");
        continue;
      }
      a.kind = ScriptAction::Kind::Tilt;
      a.value = float(v);
    } else if (verb == "quit") {
      if (words.size() != 2) {
        fail("usage: <seconds> quit");
        continue;
      }
      a.kind = ScriptAction::Kind::Quit;
    } else {
      fail("unknown action '" + verb + "' (tap, hold, key, tilt or quit)");
      continue;
    }
    actions.push_back(std::move(a));
  }
  std::stable_sort(actions.begin(), actions.end(),
                   [](const ScriptAction& x, const ScriptAction& y) { return x.at < y.at; });
  return actions;
}

}  // namespace offroad::runner
