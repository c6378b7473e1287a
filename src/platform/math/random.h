#pragma once
// The game's one source of random numbers, seedable so tests and headless
// runs repeat exactly. xoshiro128** seeded through splitmix64; the number
// drawn for a seed is the same on every machine and standard library.
//
// The static facade Random is main-thread only. It starts from seed 0 and is
// put back to seed 0 between tests; the game seeds it at start-up.
#include <cstdint>

#include "platform/math/mathf.h"

namespace eng {

class Rng {
 public:
  explicit Rng(uint32_t seed = 0) { Seed(seed); }
  void Seed(uint32_t seed);

  uint32_t NextU32();
  // Uniform in [min, maxExclusive); min when maxExclusive <= min.
  int Range(int min, int maxExclusive);
  // Uniform in [min, maxInclusive] (either order).
  float Range(float min, float maxInclusive);
  // Uniform in [0, 1], both ends included.
  float value();
  Vector3 insideUnitSphere();
  Vector2 insideUnitCircle();
  Vector3 onUnitSphere();

 private:
  uint32_t s_[4];
};

struct Random {
  static void InitState(int seed);
  static int Range(int min, int maxExclusive);
  static float Range(float min, float maxInclusive);
  static float value();
  static Vector3 insideUnitSphere();
  static Vector2 insideUnitCircle();
  static Vector3 onUnitSphere();
  // The shared source itself, for code that takes an Rng&.
  static Rng& Source();
};

}  // namespace eng
