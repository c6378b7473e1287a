#pragma once
// What the player's car asks of the racing level: its clock, paused while the
// car is moved by hand and charged a penalty for it, and the start countdown,
// which holds the gearbox in manual until the start. Both are null outside a
// race; the racing level installs its own.
namespace offroad {

class RaceTimer {
 public:
  virtual ~RaceTimer() = default;
  virtual void SetPaused(bool paused) = 0;  // Timer.pauseTimer
  virtual void AddPenalty() = 0;            // Timer.addPenalty
  static inline RaceTimer* current = nullptr;
};

class RaceCountDown {
 public:
  virtual ~RaceCountDown() = default;
  bool needChangeTransmission = false;  // raised once at the start
  static inline RaceCountDown* current = nullptr;
};

}  // namespace offroad
