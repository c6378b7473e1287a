#pragma once
// Logging with levels. Messages are plain strings (build them before the
// call; check Log::Enabled first when that is costly). Below the minimum
// level a call is one relaxed atomic load.
//
// Sinks: stderr (on by default), an optional file (appended, one line per
// message with a UTC time stamp) and any live Log::Capture. Thread-safe.
// Between tests: minimum level Info, stderr on, no file.
#include <atomic>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

const char* LogLevelName(LogLevel level);

class Log {
 public:
  static void Debug(std::string_view message) { Write(LogLevel::Debug, message); }
  static void Info(std::string_view message) { Write(LogLevel::Info, message); }
  static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
  static void Error(std::string_view message) { Write(LogLevel::Error, message); }
  static void Write(LogLevel level, std::string_view message) {
    if (Enabled(level)) WriteAlways(level, message);
  }

  static bool Enabled(LogLevel level) { return int(level) >= minLevel_.load(std::memory_order_relaxed); }
  static void SetMinLevel(LogLevel level) { minLevel_.store(int(level), std::memory_order_relaxed); }
  static LogLevel MinLevel() { return LogLevel(minLevel_.load(std::memory_order_relaxed)); }

  // Appends to the file, creating its folder. On failure returns false,
  // logs why, and the previous file (if any) stays closed.
  static bool OpenFile(const std::string& path);
  static void CloseFile();
  static void SetStderr(bool enabled);

  struct Line {
    LogLevel level;
    std::string message;
  };

  // Records every message logged while it lives (at or above the minimum level).
  class Capture {
   public:
    // quiet: keep these messages off stderr while capturing.
    explicit Capture(bool quiet = true);
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    std::vector<Line> lines() const;
    // Any line (at level or above) whose message contains the text.
    bool Contains(std::string_view text, LogLevel atLeast = LogLevel::Debug) const;
    int Count(LogLevel atLeast) const;
    void Clear();

   private:
    friend class Log;
    bool quiet_;
  };

 private:
  static void WriteAlways(LogLevel level, std::string_view message);
  static inline std::atomic<int> minLevel_{int(LogLevel::Info)};
};

}  // namespace eng
