/*
 * Resets the frame's time values, supplies real or simulated time and formats UTC stamps. Both
 * clocks count seconds from their own start and give UTC separately.
 */
#include "platform/core/time.h"

#include <cstdio>
#include <ctime>

namespace eng {

// Same values as the initialisers in the header; keep the two in step.
void Time::Reset() {
  deltaTime = 0;
  unscaledDeltaTime = 0;
  fixedDeltaTime = 0.02f;
  fixedUnscaledDeltaTime = 0.02f;
  timeScale = 1;
  maximumDeltaTime = 1.0f / 3.0f;
  time = unscaledTime = fixedTime = realtimeSinceStartup = 0;
  frameCount = 0;
  inFixedTimeStep = false;
}

std::string UtcIso8601(std::chrono::system_clock::time_point t) {
  using namespace std::chrono;
  const long long ms = duration_cast<milliseconds>(t.time_since_epoch()).count();
  // Stays in 0..999 for times before 1970 too: -1 ms gives 999 here and second -1 below, that is
  // 23:59:59.999.
  const long long msPart = ((ms % 1000) + 1000) % 1000;
  const std::time_t secs = std::time_t((ms - msPart) / 1000);
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char buf[80];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, int(msPart));
  return buf;
}

WallClock::WallClock() : start_(std::chrono::steady_clock::now()) {}

// Measured on steady_clock, so the result does not jump when the system time is set.
double WallClock::Now() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

std::chrono::system_clock::time_point WallClock::UtcNow() const { return std::chrono::system_clock::now(); }

std::chrono::system_clock::time_point SimulatedClock::UtcNow() const {
  // The cast turns fractional seconds into whole clock ticks, dropping the rest.
  return epoch_ + std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(now_));
}

std::chrono::system_clock::time_point SimulatedClock::DefaultEpoch() {
  // 2026-06-01 12:00:00 UTC.
  return std::chrono::system_clock::time_point(std::chrono::seconds(1780315200));
}

}  // namespace eng
