#pragma once
// A clean process state for one test: every registered static reset, no
// objects, the platform's own frame stages, a simulated clock in lockstep at
// the default fixed step. A test on physics installs it with one call:
//   eng::testing::ScopedWorld sw(eng::InstallPhysics);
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
  // `install` puts further stages in (eng::InstallPhysics).
  explicit ScopedWorld(void (*install)(), bool lockstep = true) : ScopedWorld(lockstep) { install(); }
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
