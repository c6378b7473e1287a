/*
 * Holds the console's single state: a log capture that exists while the console is started, and
 * the lines already taken from it. Nothing is moved as messages arrive; each Lines call drains the
 * capture into the deque and trims it from the front.
 */
#include "platform/log/debug_console.h"

#include <memory>

#include "platform/core/statics.h"

namespace eng {
namespace {
struct State {
  std::unique_ptr<Log::Capture> capture;
  std::deque<Log::Line> lines;
  bool visible = false;
};
State& S() {
  static State s;
  return s;
}
}  // namespace

void DebugConsole::Start() {
  State& s = S();
  if (s.capture) return;
  s.capture = std::make_unique<Log::Capture>(false);  // the log's own sinks keep their lines
  s.visible = true;
  // Logged after the capture exists, so this message itself can appear in the console.
  Log::Info("debug console started");
}

bool DebugConsole::started() { return S().capture != nullptr; }
bool DebugConsole::visible() { return started() && S().visible; }
void DebugConsole::SetVisible(bool shown) { S().visible = shown; }

std::vector<Log::Line> DebugConsole::Lines() {
  State& s = S();
  if (s.capture) {
    for (auto& l : s.capture->lines()) s.lines.push_back(std::move(l));
    s.capture->Clear();
    while (s.lines.size() > kMaxLines) s.lines.pop_front();
  }
  return {s.lines.begin(), s.lines.end()};
}

void DebugConsole::Stop() {
  State& s = S();
  s.capture.reset();
  s.lines.clear();
  s.visible = false;
}

ENG_STATIC_RESET(DebugConsole::Stop);

}  // namespace eng
