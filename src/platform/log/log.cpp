/*
 * Sends each accepted message to the live captures, stderr and the open file under one mutex, so
 * threads take turns. Captured lines sit in the shared state, keyed by the address of their
 * Capture object, which registers itself on construction and removes its entry on destruction. The
 * mutex is not recursive, so nothing may log while holding it.
 */
#include "platform/log/log.h"

#include "platform/core/time.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>

#include "platform/core/statics.h"

namespace eng {

namespace {
struct CaptureData {
  Log::Capture* owner;
  std::vector<Log::Line> lines;
};

struct LogState {
  std::mutex mutex;
  bool toStderr = true;
  std::FILE* file = nullptr;
  std::vector<CaptureData> captures;
};

LogState& State() {
  static LogState* s = new LogState;  // never freed: logging from static destructors stays safe
  return *s;
}

// The caller must hold the mutex. The pointer is good only until the captures vector changes,
// since adding or erasing an entry can move the others.
CaptureData* FindCapture(LogState& s, const Log::Capture* c) {
  for (auto& d : s.captures)
    if (d.owner == c) return &d;
  return nullptr;
}

ENG_STATIC_RESET([] {
  Log::SetMinLevel(LogLevel::Info);
  Log::CloseFile();
  Log::SetStderr(true);
});
}  // namespace

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "Debug";
    case LogLevel::Info: return "Info";
    case LogLevel::Warning: return "Warning";
    case LogLevel::Error: return "Error";
  }
  return "?";
}

void Log::WriteAlways(LogLevel level, std::string_view message) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  bool quiet = false;
  for (auto& c : s.captures) {
    c.lines.push_back({level, std::string(message)});
    // One quiet capture is enough to silence stderr for everyone; the file still gets the line.
    quiet = quiet || c.owner->quiet_;
  }
  if (s.toStderr && !quiet) {
    // A string_view need not end in a zero byte, so the length is passed as the precision.
    std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), int(message.size()), message.data());
  }
  if (s.file) {
    const std::string stamp = UtcIso8601(std::chrono::system_clock::now());
    std::fprintf(s.file, "%s [%s] %.*s\n", stamp.c_str(), LogLevelName(level), int(message.size()), message.data());
    std::fflush(s.file);
  }
}

bool Log::OpenFile(const std::string& path) {
  CloseFile();
  std::error_code ec;
  std::filesystem::path p(path);
  // A failure here does not throw; fopen below decides whether the file is usable.
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
  std::FILE* f = std::fopen(path.c_str(), "a");
  if (!f) {
    // Logged before the lock below is taken, since Error locks the same mutex.
    Error("Log: cannot open log file '" + path + "': " + std::strerror(errno));
    return false;
  }
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.file = f;
  return true;
}

void Log::CloseFile() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
}

void Log::SetStderr(bool enabled) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.toStderr = enabled;
}

Log::Capture::Capture(bool quiet) : quiet_(quiet) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.captures.push_back({this, {}});
}

Log::Capture::~Capture() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  // Removing the entry under the lock keeps WriteAlways from reading quiet_ through a dead owner.
  std::erase_if(s.captures, [this](const CaptureData& d) { return d.owner == this; });
}

std::vector<Log::Line> Log::Capture::lines() const {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  CaptureData* d = FindCapture(s, this);
  return d ? d->lines : std::vector<Line>{};
}

bool Log::Capture::Contains(std::string_view text, LogLevel atLeast) const {
  // lines() returns a copy, so the search runs without the lock.
  for (const Line& l : lines())
    if (l.level >= atLeast && l.message.find(text) != std::string::npos) return true;
  return false;
}

int Log::Capture::Count(LogLevel atLeast) const {
  int n = 0;
  for (const Line& l : lines()) n += l.level >= atLeast;
  return n;
}

void Log::Capture::Clear() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  if (CaptureData* d = FindCapture(s, this)) d->lines.clear();
}

}  // namespace eng
