#pragma once
// Platform types the vehicle code uses everywhere, pulled into the game's
// namespace so the modules read like the rest of the game.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/math/curve.h"
#include "platform/math/mathf.h"

namespace offroad {

using eng::AnimationCurve;
using eng::Color;
using eng::Keyframe;
using eng::Mathf;
using eng::Quat;
using eng::Quaternion;
using eng::Ref;
using eng::Vec3;
using eng::Vector2;
using eng::Vector3;

// Curves whose keys carry flat tangents: p + (q - p) * smoothstep(u) between
// keys, the end values held outside.
inline AnimationCurve FlatCurve(std::initializer_list<std::pair<float, float>> keys) {
  std::vector<Keyframe> ks;
  for (auto& k : keys) ks.emplace_back(k.first, k.second, 0.0f, 0.0f);
  return AnimationCurve(std::move(ks));
}

// Signed angle in degrees from a to b about n (0 for degenerate vectors).
inline float AngleSigned(const Vector3& a, const Vector3& b, const Vector3& n) {
  return Mathf::Atan2(Vec3::Dot(n, Vec3::Cross(a, b)), Vec3::Dot(a, b)) * 57.29578f;
}

// The sign with 0 counted as +1, as the vehicle formulas want it.
inline float SignOf(float v) { return v >= 0 ? 1.0f : -1.0f; }

// An angle in degrees brought into -180..180.
inline float Wrap180(float a) {
  a = std::fmod(a, 360.0f);
  if (a > 180.0f) a -= 360.0f;
  if (a < -180.0f) a += 360.0f;
  return a;
}

// Replaces a non-finite value so nothing undefined reaches the physics world.
inline float Finite(float v, float fallback = 0.0f) { return std::isfinite(v) ? v : fallback; }
inline Vector3 Finite(const Vector3& v) {
  return (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) ? v : Vector3(0.0f);
}

}  // namespace offroad
