#include "platform/core/time.h"

namespace eng {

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

WallClock::WallClock() : start_(std::chrono::steady_clock::now()) {}

double WallClock::Now() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

std::chrono::system_clock::time_point WallClock::UtcNow() const { return std::chrono::system_clock::now(); }

std::chrono::system_clock::time_point SimulatedClock::UtcNow() const {
  return epoch_ + std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(now_));
}

std::chrono::system_clock::time_point SimulatedClock::DefaultEpoch() {
  // 2026-06-01 12:00:00 UTC.
  return std::chrono::system_clock::time_point(std::chrono::seconds(1780315200));
}

}  // namespace eng
