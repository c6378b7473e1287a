/*
 * Expands a 32-bit seed into four words of generator state and derives integers, floats and random
 * points from the same 32-bit step. Each draw advances that state, so a repeatable run needs the
 * same seed and the same sequence of calls. The point functions retry until a candidate fits, so
 * they use a varying number of draws. The static facade forwards to one file-level generator,
 * which the reset hook seeds with 0 again.
 */
#include "platform/math/random.h"

#include <cmath>

#include "platform/core/statics.h"

namespace eng {

namespace {
uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
}  // namespace

void Rng::Seed(uint32_t seed) {
  // SplitMix advances x through its reference, so the two calls give different 64-bit values, and
  // each fills two state words.
  uint64_t x = seed;
  uint64_t a = SplitMix(x), b = SplitMix(x);
  s_[0] = uint32_t(a);
  s_[1] = uint32_t(a >> 32);
  s_[2] = uint32_t(b);
  s_[3] = uint32_t(b >> 32);
  if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;  // the all-zero state is a fixed point
}

uint32_t Rng::NextU32() {
  uint32_t result = Rotl(s_[1] * 5, 7) * 9;
  uint32_t t = s_[1] << 9;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 11);
  return result;
}

int Rng::Range(int min, int maxExclusive) {
  // An empty or reversed range returns before drawing, so the sequence does not advance.
  if (maxExclusive <= min) return min;
  // The subtraction is done in 64 bits because the distance between two ints can exceed the int
  // range.
  uint32_t span = uint32_t(int64_t(maxExclusive) - int64_t(min));
  // Lemire's multiply-and-reject: unbiased for every span.
  uint64_t m = uint64_t(NextU32()) * span;
  uint32_t low = uint32_t(m);
  if (low < span) {
    // Unsigned negation makes this 2^32 mod span. For Range(-2, 3) the span is 5 and the threshold
    // 1, so a draw is repeated only when low is 0.
    uint32_t threshold = uint32_t(-span) % span;
    while (low < threshold) {
      m = uint64_t(NextU32()) * span;
      low = uint32_t(m);
    }
  }
  return int(int64_t(min) + int64_t(m >> 32));
}

// 24 bits fit a float exactly; the largest, 16777215, scales to 1.
float Rng::value() { return float(NextU32() >> 8) * (1.0f / 16777215.0f); }

float Rng::Range(float min, float maxInclusive) { return min + (maxInclusive - min) * value(); }

Vector3 Rng::insideUnitSphere() {
  for (;;) {
    Vector3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

Vector2 Rng::insideUnitCircle() {
  for (;;) {
    Vector2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

Vector3 Rng::onUnitSphere() {
  for (;;) {
    Vector3 p = insideUnitSphere();
    float sq = glm::dot(p, p);
    // Points within about 0.001 of the centre are redrawn, which keeps the division away from
    // zero.
    if (sq > 1e-6f) return p / std::sqrt(sq);
  }
}

namespace {
Rng g_random(0);
ENG_STATIC_RESET([] { g_random.Seed(0); });
}  // namespace

Rng& Random::Source() { return g_random; }
void Random::InitState(int seed) { g_random.Seed(uint32_t(seed)); }
int Random::Range(int min, int maxExclusive) { return g_random.Range(min, maxExclusive); }
float Random::Range(float min, float maxInclusive) { return g_random.Range(min, maxInclusive); }
float Random::value() { return g_random.value(); }
Vector3 Random::insideUnitSphere() { return g_random.insideUnitSphere(); }
Vector2 Random::insideUnitCircle() { return g_random.insideUnitCircle(); }
Vector3 Random::onUnitSphere() { return g_random.onUnitSphere(); }

}  // namespace eng
