#pragma once
// The frame's clocks. Written by the frame, read by everyone; `timeScale`,
// `fixedDeltaTime` and `maximumDeltaTime` are the game's to set.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace eng {

struct Time {
  static inline float deltaTime = 0;          // scaled and capped; fixedDeltaTime inside FixedUpdate
  static inline float unscaledDeltaTime = 0;  // raw, never capped
  static inline float fixedDeltaTime = 0.02f;
  static inline float fixedUnscaledDeltaTime = 0.02f;
  static inline float timeScale = 1;
  static inline float maximumDeltaTime = 1.0f / 3.0f;
  static inline double time = 0;                 // game time since start
  static inline double unscaledTime = 0;
  static inline double fixedTime = 0;
  static inline double realtimeSinceStartup = 0;
  static inline uint64_t frameCount = 0;
  static inline bool inFixedTimeStep = false;
  static void Reset();
};

// "2026-06-01T12:00:00.000Z": UTC with milliseconds, for logs and records.
std::string UtcIso8601(std::chrono::system_clock::time_point t);

// Where real time comes from: the wall clock in the windowed game, a
// simulated one in tests and the headless runner.
class IClock {
 public:
  virtual ~IClock() = default;
  // Seconds since the clock started.
  virtual double Now() const = 0;
  // UTC now, as the system clock would give it.
  virtual std::chrono::system_clock::time_point UtcNow() const = 0;
};

class WallClock final : public IClock {
 public:
  WallClock();
  double Now() const override;
  std::chrono::system_clock::time_point UtcNow() const override;

 private:
  std::chrono::steady_clock::time_point start_;
};

class SimulatedClock final : public IClock {
 public:
  // Starts at a fixed UTC instant so runs are repeatable.
  explicit SimulatedClock(std::chrono::system_clock::time_point epoch = DefaultEpoch()) : epoch_(epoch) {}
  double Now() const override { return now_; }
  std::chrono::system_clock::time_point UtcNow() const override;
  void Advance(double seconds) { now_ += seconds; }
  void SetEpoch(std::chrono::system_clock::time_point e) { epoch_ = e; }
  static std::chrono::system_clock::time_point DefaultEpoch();

 private:
  double now_ = 0;
  std::chrono::system_clock::time_point epoch_;
};

}  // namespace eng
