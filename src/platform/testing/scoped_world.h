#pragma once
// A clean process state for one test: every registered static reset, no
// objects, a simulated clock in lockstep at the default fixed step.
#include <string>

#include "platform/core/statics.h"
#include "platform/core/world.h"

namespace eng::testing {

class ScopedWorld {
 public:
  explicit ScopedWorld(bool lockstep = true) {
    ResetAllStatics();
    World::Get().Reset();
    World::Get().lockstep = lockstep;
    savedRoot_ = Assets::Root();
  }
  ~ScopedWorld() {
    World::Get().Reset();
    ResetAllStatics();
    Assets::SetRoot(savedRoot_);
  }
  ScopedWorld(const ScopedWorld&) = delete;
  ScopedWorld& operator=(const ScopedWorld&) = delete;

  World& world() { return World::Get(); }
  // Runs n frames of the fixed step (or of dt).
  void Frames(int n, double dt = -1) {
    for (int i = 0; i < n; ++i) World::Get().Step(dt);
  }
  void Seconds(double s, double dt = 1.0 / 60.0) { World::Get().RunFor(s, dt); }

 private:
  std::string savedRoot_;
};

}  // namespace eng::testing
