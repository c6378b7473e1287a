#pragma once
// Engine maths on top of GLM.
//
// Frame and handedness. x is right, y is up, z is forward: drawn, that is a
// left-handed frame, as in the usual game engines. All the formulas here are
// the ordinary component formulas (GLM's), which in this frame means:
//   - Cross(right, up) == forward;
//   - a positive rotation about an axis turns the other two axes the way the
//     ordinary right-hand formulas say, so AngleAxis(+90, up) maps forward
//     (+z) to right (+x), AngleAxis(+90, right) maps forward to down (nose
//     down) and AngleAxis(+90, forward) maps right to up;
//   - Euler angles are degrees applied z first, then x, then y:
//     Euler(x, y, z) == AngleAxis(y, up) * AngleAxis(x, right) * AngleAxis(z, forward).
//   - ToEuler reads every angle back in [0, 360).
// Only the renderer boundary needs to flip z; game code never does.
//
// Vector helpers are static functions of struct Vec3 / Vec2 (Vector3 itself is
// glm::vec3, so they cannot be members); quaternion helpers are in struct Quat.
#include <cstdint>
#include <limits>
#include <type_traits>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng {

// Mixed int and float arguments (Clamp(speed, 0, 100)) take the float form
// instead of being ambiguous between the int and float overloads.
template <class... T>
concept MixedFloatArgs = (std::is_arithmetic_v<T> && ...) && (std::is_floating_point_v<T> || ...) &&
                         !(std::is_same_v<T, float> && ...);

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;  // constructor order is (w, x, y, z)
using Matrix4x4 = glm::mat4;

struct Mathf {
  static constexpr float PI = 3.14159265358979f;
  static constexpr float Deg2Rad = PI / 180.0f;
  static constexpr float Rad2Deg = 180.0f / PI;
  static constexpr float Infinity = std::numeric_limits<float>::infinity();
  static constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();
  // The smallest positive float (a denormal), so "x > Epsilon" reads "x is positive".
  static constexpr float Epsilon = std::numeric_limits<float>::denorm_min();

  static float Clamp(float v, float min, float max) { return v < min ? min : (v > max ? max : v); }
  static int Clamp(int v, int min, int max) { return v < min ? min : (v > max ? max : v); }
  static float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
  static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
  static float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
  // 0 when a == b.
  static float InverseLerp(float a, float b, float v);
  // Lerp along the shorter way round, in degrees.
  static float LerpAngle(float a, float b, float t);
  static float MoveTowards(float current, float target, float maxDelta);
  static float MoveTowardsAngle(float current, float target, float maxDelta);
  // Shortest signed difference target - current, in (-180, 180].
  static float DeltaAngle(float current, float target);
  // t wrapped into [0, length); 0 when length <= 0.
  static float Repeat(float t, float length);
  // t bouncing between 0 and length; 0 when length <= 0.
  static float PingPong(float t, float length);
  // Hermite 3u^2 - 2u^3 between from and to, u clamped to [0, 1].
  static float SmoothStep(float from, float to, float t);
  // Critically damped spring towards target (Game Programming Gems 4, 1.10).
  // velocity is the caller's state. smoothTime is raised to 1e-4; a deltaTime
  // that is not positive returns current and keeps velocity; on overshoot the
  // result is target and velocity 0. Pass Infinity for no speed limit.
  static float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                          float deltaTime);
  // As SmoothDamp, in degrees, the shorter way round.
  static float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                               float deltaTime);
  // True when a and b differ by less than a millionth of the larger or 8 Epsilon.
  static bool Approximately(float a, float b);
  // +1 for v >= 0 (zero counts as positive), else -1.
  static float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }
  static float Abs(float v) { return v < 0 ? -v : v; }
  static int Abs(int v) { return v < 0 ? -v : v; }
  static float Min(float a, float b) { return a < b ? a : b; }
  static int Min(int a, int b) { return a < b ? a : b; }
  static float Max(float a, float b) { return a > b ? a : b; }
  static int Max(int a, int b) { return a > b ? a : b; }
  template <class A, class B, class C>
    requires MixedFloatArgs<A, B, C>
  static float Clamp(A v, B min, C max) { return Clamp(float(v), float(min), float(max)); }
  template <class A, class B>
    requires MixedFloatArgs<A, B>
  static float Min(A a, B b) { return Min(float(a), float(b)); }
  template <class A, class B>
    requires MixedFloatArgs<A, B>
  static float Max(A a, B b) { return Max(float(a), float(b)); }
  static float Pow(float f, float p);
  static float Sqrt(float f);
  static float Sin(float rad);
  static float Cos(float rad);
  static float Tan(float rad);
  static float Asin(float f);
  static float Acos(float f);
  static float Atan(float f);
  static float Atan2(float y, float x);
  static float Exp(float f);
  static float Log(float f);
  static float Log10(float f);
  static float Floor(float f);
  static float Ceil(float f);
  // Halves round to the even neighbour, as the engine's Round does.
  static float Round(float f);
  static int FloorToInt(float f);
  static int CeilToInt(float f);
  static int RoundToInt(float f);
};

struct Color {
  float r = 0, g = 0, b = 0, a = 1;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
  explicit constexpr Color(const Vector4& v) : r(v.x), g(v.y), b(v.z), a(v.w) {}
  constexpr Vector4 ToVector4() const { return {r, g, b, a}; }

  // Channels may exceed 1 (HDR emission colours); nothing here clamps.
  static Color Lerp(const Color& x, const Color& y, float t) { return LerpUnclamped(x, y, Mathf::Clamp01(t)); }
  static Color LerpUnclamped(const Color& x, const Color& y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
  }

  friend constexpr Color operator+(const Color& x, const Color& y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
  friend constexpr Color operator-(const Color& x, const Color& y) { return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a}; }
  friend constexpr Color operator*(const Color& x, const Color& y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
  friend constexpr Color operator*(const Color& x, float s) { return {x.r * s, x.g * s, x.b * s, x.a * s}; }
  friend constexpr Color operator*(float s, const Color& x) { return x * s; }
  friend constexpr Color operator/(const Color& x, float s) { return {x.r / s, x.g / s, x.b / s, x.a / s}; }
  friend constexpr bool operator==(const Color&, const Color&) = default;

  static const Color white, black, red, green, blue, yellow, cyan, magenta, gray, grey, clear;
};
inline constexpr Color Color::white{1, 1, 1, 1};
inline constexpr Color Color::black{0, 0, 0, 1};
inline constexpr Color Color::red{1, 0, 0, 1};
inline constexpr Color Color::green{0, 1, 0, 1};
inline constexpr Color Color::blue{0, 0, 1, 1};
inline constexpr Color Color::yellow{1, 0.92156863f, 0.015686275f, 1};
inline constexpr Color Color::cyan{0, 1, 1, 1};
inline constexpr Color Color::magenta{1, 0, 1, 1};
inline constexpr Color Color::gray{0.5f, 0.5f, 0.5f, 1};
inline constexpr Color Color::grey{0.5f, 0.5f, 0.5f, 1};
inline constexpr Color Color::clear{0, 0, 0, 0};

struct Vec3 {
  static constexpr Vector3 zero{0, 0, 0};
  static constexpr Vector3 one{1, 1, 1};
  static constexpr Vector3 right{1, 0, 0};
  static constexpr Vector3 left{-1, 0, 0};
  static constexpr Vector3 up{0, 1, 0};
  static constexpr Vector3 down{0, -1, 0};
  static constexpr Vector3 forward{0, 0, 1};
  static constexpr Vector3 back{0, 0, -1};

  // Unsigned angle in degrees, 0..180; 0 when either vector is zero.
  static float Angle(const Vector3& from, const Vector3& to);
  // Angle from -> to, positive when Cross(from, to) points along axis
  // (SignedAngle(forward, right, up) == +90).
  static float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);
  // Zero when onNormal is zero.
  static Vector3 Project(const Vector3& v, const Vector3& onNormal);
  static Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal);
  static Vector3 ClampMagnitude(const Vector3& v, float maxLength);
  static Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta);
  // Vector form of Mathf::SmoothDamp: maxSpeed limits the length of the change,
  // overshoot is judged along the direction of travel. Same guards.
  static Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime,
                            float maxSpeed, float deltaTime);
  static Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * Mathf::Clamp01(t); }
  static Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }
  static float Distance(const Vector3& a, const Vector3& b) { return glm::length(a - b); }
  static float SqrDistance(const Vector3& a, const Vector3& b) { return SqrMagnitude(a - b); }
  static float Magnitude(const Vector3& v) { return glm::length(v); }
  static float SqrMagnitude(const Vector3& v) { return glm::dot(v, v); }
  // Unit vector, or zero when the length is at most 1e-5.
  static Vector3 Normalized(const Vector3& v);
  static float Dot(const Vector3& a, const Vector3& b) { return glm::dot(a, b); }
  static Vector3 Cross(const Vector3& a, const Vector3& b) { return glm::cross(a, b); }
  static Vector3 Scale(const Vector3& a, const Vector3& b) { return a * b; }
  static Vector3 Reflect(const Vector3& direction, const Vector3& normal);
  static Vector3 Min(const Vector3& a, const Vector3& b) { return glm::min(a, b); }
  static Vector3 Max(const Vector3& a, const Vector3& b) { return glm::max(a, b); }
};

struct Vec2 {
  static constexpr Vector2 zero{0, 0};
  static constexpr Vector2 one{1, 1};
  // Unsigned angle in degrees, 0..180; 0 when either vector is zero.
  static float Angle(const Vector2& from, const Vector2& to);
  // Positive counter-clockwise (from x towards y).
  static float SignedAngle(const Vector2& from, const Vector2& to);
  static float Distance(const Vector2& a, const Vector2& b) { return glm::length(a - b); }
  static float Magnitude(const Vector2& v) { return glm::length(v); }
  static float Dot(const Vector2& a, const Vector2& b) { return glm::dot(a, b); }
  static Vector2 Normalized(const Vector2& v);  // zero at length <= 1e-5
  static Vector2 Lerp(const Vector2& a, const Vector2& b, float t) { return a + (b - a) * Mathf::Clamp01(t); }
  static Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta);
};

struct Quat {
  static Quaternion Identity() { return Quaternion(1, 0, 0, 0); }
  // Degrees, applied z, then x, then y (see the top of this file).
  static Quaternion Euler(float x, float y, float z);
  static Quaternion Euler(const Vector3& e) { return Euler(e.x, e.y, e.z); }
  // Inverse of Euler; each angle in [0, 360). At x = +-90 (gimbal lock) z reads 0.
  static Vector3 ToEuler(const Quaternion& q);
  // Degrees about axis (normalised here); identity for a zero axis.
  static Quaternion AngleAxis(float degrees, const Vector3& axis);
  // Rotation whose forward is `forward` and whose up is as close to `up` as it
  // can be. Identity for a zero forward; when up is parallel to forward the
  // shortest rotation from +z to forward is used.
  static Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3(0, 1, 0));
  // Shortest rotation taking the direction of from onto that of to.
  static Quaternion FromToRotation(const Vector3& from, const Vector3& to);
  // t clamped to [0, 1]; both take the shorter way.
  static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
  static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
  static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);  // normalised
  // Steps from towards to by at most maxDegreesDelta.
  static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta);
  // Angle in degrees between two orientations, 0..180.
  static float Angle(const Quaternion& a, const Quaternion& b);
  static float Dot(const Quaternion& a, const Quaternion& b) { return glm::dot(a, b); }
  static Quaternion Inverse(const Quaternion& q) { return glm::inverse(q); }
  static Quaternion Normalize(const Quaternion& q);
  static Vector3 Rotate(const Quaternion& q, const Vector3& v) { return q * v; }
};

}  // namespace eng
