#pragma once
// Small building blocks for the game's synthesised sounds: a repeatable noise
// source, filters, oscillators and envelopes. Everything is deterministic, so
// the generator remakes the same clips on every machine.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace soundgen {

constexpr float kPi = 3.14159265358979f;
constexpr float kTau = 2 * kPi;

// xorshift32: the same numbers everywhere, unlike the standard engines'
// distributions.
struct Rng {
  uint32_t s;
  explicit Rng(uint32_t seed) : s(seed ? seed : 0x9e3779b9u) {}
  uint32_t Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
  float Uniform() { return float(Next() >> 8) / float(1 << 24); }  // 0..1
  float Signed() { return Uniform() * 2 - 1; }                      // -1..1
  float Range(float a, float b) { return a + (b - a) * Uniform(); }
};

// One-pole low-pass and high-pass.
struct OnePole {
  float a = 0, y = 0;
  void SetLowPass(float hz, float rate) { a = 1 - std::exp(-kTau * hz / rate); }
  float LowPass(float x) { return y += a * (x - y); }
  float HighPass(float x) { return x - LowPass(x); }
};

// RBJ biquad.
struct Biquad {
  float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  void BandPass(float hz, float q, float rate) {
    const float w = kTau * hz / rate, al = std::sin(w) / (2 * q), c = std::cos(w), a0 = 1 + al;
    b0 = al / a0, b1 = 0, b2 = -al / a0, a1 = -2 * c / a0, a2 = (1 - al) / a0;
  }
  void LowPass(float hz, float q, float rate) {
    const float w = kTau * hz / rate, al = std::sin(w) / (2 * q), c = std::cos(w), a0 = 1 + al;
    b0 = (1 - c) / 2 / a0, b1 = (1 - c) / a0, b2 = b0, a1 = -2 * c / a0, a2 = (1 - al) / a0;
  }
  void HighPass(float hz, float q, float rate) {
    const float w = kTau * hz / rate, al = std::sin(w) / (2 * q), c = std::cos(w), a0 = 1 + al;
    b0 = (1 + c) / 2 / a0, b1 = -(1 + c) / a0, b2 = b0, a1 = -2 * c / a0, a2 = (1 - al) / a0;
  }
  float Run(float x) {
    const float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1, x1 = x, y2 = y1, y1 = y;
    return y;
  }
};

inline float Clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

inline float SoftClip(float x) { return std::tanh(x); }

// Attack then exponential decay, t in seconds.
inline float Strike(float t, float attack, float decay) {
  if (t < 0) return 0;
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}

inline float Note(int midi) { return 440.0f * std::pow(2.0f, (midi - 69) / 12.0f); }

// Mixes src into dst at sample `at`, scaled.
inline void MixInto(std::vector<float>& dst, const std::vector<float>& src, long at, float gain) {
  for (size_t i = 0; i < src.size(); ++i) {
    const long j = at + long(i);
    if (j >= 0 && j < long(dst.size())) dst[size_t(j)] += src[i] * gain;
  }
}

// Scales to the given peak.
inline void Normalize(std::vector<float>& s, float peak) {
  float m = 1e-9f;
  for (float v : s) m = std::max(m, std::fabs(v));
  for (float& v : s) v *= peak / m;
}

// Makes a loop seamless: the last `fade` samples are blended into the start
// and dropped.
inline void CrossfadeLoop(std::vector<float>& s, size_t fade) {
  if (s.size() < 2 * fade) return;
  const size_t n = s.size() - fade;
  for (size_t i = 0; i < fade; ++i) {
    const float w = float(i) / float(fade);
    s[i] = s[i] * w + s[n + i] * (1 - w);
  }
  s.resize(n);
}

// Short fades at both ends so a one-shot never clicks.
inline void Edges(std::vector<float>& s, size_t in, size_t out) {
  for (size_t i = 0; i < in && i < s.size(); ++i) s[i] *= float(i) / float(in);
  for (size_t i = 0; i < out && i < s.size(); ++i) s[s.size() - 1 - i] *= float(i) / float(out);
}

}  // namespace soundgen
