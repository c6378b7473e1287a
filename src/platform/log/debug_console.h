#pragma once
// The in-game debug console: once started it keeps the latest log lines,
// which the window shows in a console window (F2 hides and shows it).
// Started by the developer mode; stopped only between tests.
#include <deque>
#include <vector>

#include "platform/log/log.h"

namespace eng {

class DebugConsole {
 public:
  static constexpr size_t kMaxLines = 200;
  // Starts listening; a second call does nothing.
  static void Start();
  static bool started();
  static bool visible();
  static void SetVisible(bool shown);
  // The kept lines, oldest first (what was logged since the last call is
  // taken in first).
  static std::vector<Log::Line> Lines();
  static void Stop();
};

}  // namespace eng
