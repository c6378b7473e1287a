/*
 * Scalar, vector and quaternion helpers without state of their own; the damping functions keep
 * their velocity in the caller's variable, which must be passed back on the next step. Angles are
 * in degrees except in the plain trigonometric wrappers. The angle functions build on Repeat and
 * DeltaAngle to take the short way round, and the rotation builders fall back to identity when a
 * direction or axis is too short to normalise.
 */
#include "platform/math/mathf.h"

#include <algorithm>
#include <cmath>

namespace eng {

// Also works for a falling range: a = 10, b = 0, v = 2.5 gives 0.75. Equal ends give 0 instead of
// a division by zero.
float Mathf::InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.0f; }

float Mathf::Repeat(float t, float length) {
  if (!(length > 0)) return 0.0f;
  // Floor rather than a remainder makes negative values wrap upwards: -30 with length 360 gives
  // 330.
  float r = t - std::floor(t / length) * length;
  // Rounding can land exactly on length for tiny negative t.
  return r >= length ? 0.0f : Clamp(r, 0.0f, length);
}

float Mathf::PingPong(float t, float length) {
  if (!(length > 0)) return 0.0f;
  t = Repeat(t, length * 2.0f);
  // A triangle wave: t = 7 with length 5 stays 7 in the doubled range, then gives 5 - 2 = 3.
  return length - std::fabs(t - length);
}

float Mathf::DeltaAngle(float current, float target) {
  float d = Repeat(target - current, 360.0f);
  // Keeps the result above -180 and at most 180: from 350 to 10, Repeat gives 20; from 10 to 350
  // it gives 340, which becomes -20.
  if (d > 180.0f) d -= 360.0f;
  return d;
}

// The result is not wrapped: halfway from 350 to 10 is 360.
float Mathf::LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

float Mathf::MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  // A negative maxDelta fails the test above and moves away from the target.
  return current + Sign(target - current) * maxDelta;
}

float Mathf::MoveTowardsAngle(float current, float target, float maxDelta) {
  float d = DeltaAngle(current, target);
  if (-maxDelta < d && d < maxDelta) return target;
  // Steps towards the target's nearest equivalent, so 350 towards 10 by 5 gives 355. The return
  // above gives the target as passed, which may be a full turn away from current.
  return MoveTowards(current, current + d, maxDelta);
}

float Mathf::SmoothStep(float from, float to, float t) {
  t = Clamp01(t);
  t = t * t * (3.0f - 2.0f * t);
  return from + (to - from) * t;
}

// Follows the target like a critically damped spring, reaching it in roughly smoothTime.
float Mathf::SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                        float deltaTime) {
  if (!(deltaTime > 0)) return current;  // also catches NaN
  // Handled apart because the formulas below would multiply infinity by zero and give NaN.
  if (std::isinf(deltaTime)) {
    velocity = 0;
    return target;
  }
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * deltaTime;
  // A cheap approximation of exp(-x) that stays between 0 and 1 for any positive step.
  float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float originalTo = target;
  // Limiting the distance the spring sees limits its speed; the target is then moved closer to
  // match.
  float maxChange = std::max(0.0f, maxSpeed) * smoothTime;
  change = Clamp(change, -maxChange, maxChange);
  target = current - change;
  float tmp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * tmp) * e;
  float output = target + (change + tmp) * e;
  // Compares with the unclamped target. Once the step passes it, the value stops there and the
  // velocity is dropped, so it does not swing back.
  if ((originalTo - current > 0.0f) == (output > originalTo)) {
    output = originalTo;
    velocity = 0;
  }
  return output;
}

float Mathf::SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                             float deltaTime) {
  // Moves the target to within half a turn of current, so the result can leave 0 to 360.
  return SmoothDamp(current, current + DeltaAngle(current, target), velocity, smoothTime, maxSpeed, deltaTime);
}

bool Mathf::Approximately(float a, float b) {
  // The tolerance grows with the larger value, about 0.001 at 1000. The absolute term takes over
  // near zero, where a relative one would vanish.
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}

float Mathf::Pow(float f, float p) { return std::pow(f, p); }
float Mathf::Sqrt(float f) { return std::sqrt(f); }
float Mathf::Sin(float rad) { return std::sin(rad); }
float Mathf::Cos(float rad) { return std::cos(rad); }
float Mathf::Tan(float rad) { return std::tan(rad); }
float Mathf::Asin(float f) { return std::asin(f); }
float Mathf::Acos(float f) { return std::acos(f); }
float Mathf::Atan(float f) { return std::atan(f); }
float Mathf::Atan2(float y, float x) { return std::atan2(y, x); }
float Mathf::Exp(float f) { return std::exp(f); }
float Mathf::Log(float f) { return std::log(f); }
float Mathf::Log10(float f) { return std::log10(f); }
float Mathf::Floor(float f) { return std::floor(f); }
float Mathf::Ceil(float f) { return std::ceil(f); }
float Mathf::Round(float f) { return std::nearbyint(f); }  // default rounding mode: halves to even
// The value must fit an int in these three conversions; otherwise the cast is undefined.
int Mathf::FloorToInt(float f) { return int(std::floor(f)); }
int Mathf::CeilToInt(float f) { return int(std::ceil(f)); }
// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int Mathf::RoundToInt(float f) { return int(std::nearbyint(f)); }

// --- Vec3 ---

float Vec3::Angle(const Vector3& from, const Vector3& to) {
  // atan2 keeps precision near 0 and 180 where acos of the cosine loses it.
  return std::atan2(glm::length(glm::cross(from, to)), glm::dot(from, to)) * Mathf::Rad2Deg;
}

float Vec3::SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
  // From (1, 0, 0) to (0, 1, 0) about (0, 0, 1) is 90; swapping the two vectors gives -90.
  return Angle(from, to) * Mathf::Sign(glm::dot(axis, glm::cross(from, to)));
}

Vector3 Vec3::Project(const Vector3& v, const Vector3& onNormal) {
  float sq = glm::dot(onNormal, onNormal);
  if (sq < 1e-20f) return Vector3(0);
  // Dividing by the squared length means onNormal need not have unit length.
  return onNormal * (glm::dot(v, onNormal) / sq);
}

// A near-zero normal projects to zero, so v comes back unchanged.
Vector3 Vec3::ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) { return v - Project(v, planeNormal); }

Vector3 Vec3::ClampMagnitude(const Vector3& v, float maxLength) {
  float sq = glm::dot(v, v);
  if (sq > maxLength * maxLength && sq > 0) return v * (maxLength / std::sqrt(sq));
  return v;
}

Vector3 Vec3::MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) {
  Vector3 d = target - current;
  float sq = glm::dot(d, d);
  // The sign is tested apart because squaring would hide it; a negative step moves away. The zero
  // test also guards the division below.
  if (sq == 0 || (maxDistanceDelta >= 0 && sq <= maxDistanceDelta * maxDistanceDelta)) return target;
  return current + d * (maxDistanceDelta / std::sqrt(sq));
}

Vector3 Vec3::SmoothDamp(const Vector3& current, const Vector3& targetIn, Vector3& velocity, float smoothTime,
                         float maxSpeed, float deltaTime) {
  if (!(deltaTime > 0)) return current;
  if (std::isinf(deltaTime)) {
    velocity = Vector3(0);
    return targetIn;
  }
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * deltaTime;
  float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  // Clamps the length of the offset, not each component, so the direction is kept.
  Vector3 change = ClampMagnitude(current - targetIn, std::max(0.0f, maxSpeed) * smoothTime);
  Vector3 target = current - change;
  Vector3 tmp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * tmp) * e;
  Vector3 output = target + (change + tmp) * e;
  // A positive dot product means the output lies beyond the target along the direction of travel.
  if (glm::dot(targetIn - current, output - targetIn) > 0) {
    output = targetIn;
    velocity = Vector3(0);
  }
  return output;
}

Vector3 Vec3::Normalized(const Vector3& v) {
  float len = glm::length(v);
  // Shorter vectors give exactly zero, which FromToRotation and LookRotation test for.
  return len > 1e-5f ? v / len : Vector3(0);
}

Vector3 Vec3::Reflect(const Vector3& direction, const Vector3& normal) {
  // The normal must have unit length: (1, -1, 0) against (0, 1, 0) gives (1, 1, 0).
  return direction - 2.0f * glm::dot(normal, direction) * normal;
}

// --- Vec2 ---

float Vec2::Angle(const Vector2& from, const Vector2& to) {
  float cross = from.x * to.y - from.y * to.x;
  return std::atan2(std::fabs(cross), glm::dot(from, to)) * Mathf::Rad2Deg;
}

float Vec2::SignedAngle(const Vector2& from, const Vector2& to) {
  float cross = from.x * to.y - from.y * to.x;
  // Positive from +x towards +y.
  return Angle(from, to) * Mathf::Sign(cross);
}

Vector2 Vec2::Normalized(const Vector2& v) {
  float len = glm::length(v);
  return len > 1e-5f ? v / len : Vector2(0);
}

Vector2 Vec2::MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta) {
  Vector2 d = target - current;
  float sq = glm::dot(d, d);
  if (sq == 0 || (maxDistanceDelta >= 0 && sq <= maxDistanceDelta * maxDistanceDelta)) return target;
  return current + d * (maxDistanceDelta / std::sqrt(sq));
}

// --- Quat ---

Quaternion Quat::AngleAxis(float degrees, const Vector3& axis) {
  float len = glm::length(axis);
  // Written as a negation so that a NaN length also gives identity.
  if (!(len > 1e-12f)) return Identity();
  return glm::angleAxis(degrees * Mathf::Deg2Rad, axis / len);
}

Quaternion Quat::Euler(float x, float y, float z) {
  // The rightmost factor acts first: z, then x, then y. ToEuler undoes exactly this order, so the
  // two must change together.
  return AngleAxis(y, Vec3::up) * AngleAxis(x, Vec3::right) * AngleAxis(z, Vec3::forward);
}

namespace {
float Wrap360(float deg) {
  float r = Mathf::Repeat(deg, 360.0f);
  return r == 0.0f ? 0.0f : r;  // no -0
}
}  // namespace

Vector3 Quat::ToEuler(const Quaternion& qIn) {
  // R = Ry(y) Rx(x) Rz(z). With m[col][row]: m[2][1] = -sin x,
  // (m[2][0], m[2][2]) = cos x (sin y, cos y), (m[0][1], m[1][1]) = cos x (sin z, cos z).
  glm::mat3 m = glm::mat3_cast(Normalize(qIn));
  // Rounding can push the entry just past 1, where asin gives NaN.
  float sx = Mathf::Clamp(-m[2][1], -1.0f, 1.0f);
  float x, y, z;
  // The limit is about 89.74 degrees of x; beyond it cos x is so small that both atan2 calls would
  // read mostly rounding noise.
  if (std::fabs(sx) < 0.99999f) {
    x = std::asin(sx);
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: y and z turn about the same axis; put it all in y.
    x = sx > 0 ? Mathf::PI / 2 : -Mathf::PI / 2;
    // With z taken as 0 the first column is (cos y, 0, -sin y). Euler(90, 30, 10) therefore comes
    // back as about (90, 20, 0), the same rotation.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return {Wrap360(x * Mathf::Rad2Deg), Wrap360(y * Mathf::Rad2Deg), Wrap360(z * Mathf::Rad2Deg)};
}

Quaternion Quat::Normalize(const Quaternion& q) {
  float len = std::sqrt(glm::dot(q, q));
  if (!(len > 1e-12f)) return Identity();
  return Quaternion(q.w / len, q.x / len, q.y / len, q.z / len);
}

Quaternion Quat::FromToRotation(const Vector3& from, const Vector3& to) {
  Vector3 a = Vec3::Normalized(from), b = Vec3::Normalized(to);
  if (a == Vector3(0) || b == Vector3(0)) return Identity();
  float c = glm::dot(a, b);
  // Near opposite directions s below goes to zero and the cross product no longer gives a usable
  // axis.
  if (c < -0.999999f) {
    // Opposite: half a turn about any axis perpendicular to a.
    Vector3 axis = glm::cross(Vec3::right, a);
    // The first axis vanishes when a lies along right; up is then perpendicular to it.
    if (glm::dot(axis, axis) < 1e-6f) axis = glm::cross(Vec3::up, a);
    return AngleAxis(180.0f, axis);
  }
  Vector3 axis = glm::cross(a, b);
  // s is twice the cosine of half the angle, so no trigonometry is needed: at 90 degrees c = 0, s
  // = 1.414 and w = 0.707.
  float s = std::sqrt((1 + c) * 2);
  return Normalize(Quaternion(s * 0.5f, axis.x / s, axis.y / s, axis.z / s));
}

Quaternion Quat::LookRotation(const Vector3& forward, const Vector3& up) {
  Vector3 f = Vec3::Normalized(forward);
  if (f == Vector3(0)) return Identity();
  Vector3 r = glm::cross(up, f);
  float rl = glm::length(r);
  // An up vector that is zero or parallel to forward leaves the roll undefined, so the shortest
  // turn is used.
  if (rl < 1e-6f) return FromToRotation(Vec3::forward, f);
  r /= rl;
  // Recomputed because the given up need not be perpendicular to forward.
  Vector3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);  // columns: right, up, forward
  return Normalize(glm::quat_cast(m));
}

Quaternion Quat::SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
  Quaternion bb = b;
  float c = glm::dot(a, b);
  if (c < 0) {
    // q and -q are the same rotation; flipping one takes the shorter arc.
    bb = -b;
    c = -c;
  }
  // Below about 3.6 degrees of rotation sin(angle) gets too small to divide by well, and a
  // normalised straight blend is nearly identical.
  if (c > 0.9995f) {
    return Normalize(Quaternion(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t,
                                a.z + (bb.z - a.z) * t));
  }
  float angle = std::acos(c);
  float s = std::sin(angle);
  float wa = std::sin((1 - t) * angle) / s, wb = std::sin(t * angle) / s;
  return Normalize(Quaternion(wa * a.w + wb * bb.w, wa * a.x + wb * bb.x, wa * a.y + wb * bb.y, wa * a.z + wb * bb.z));
}

Quaternion Quat::Slerp(const Quaternion& a, const Quaternion& b, float t) {
  return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quat::Lerp(const Quaternion& a, const Quaternion& b, float t) {
  // Blends straight and renormalises at every angle, so unlike Slerp the turning speed is not
  // constant.
  t = Mathf::Clamp01(t);
  float sgn = glm::dot(a, b) < 0 ? -1.0f : 1.0f;
  return Normalize(Quaternion(a.w + (sgn * b.w - a.w) * t, a.x + (sgn * b.x - a.x) * t,
                              a.y + (sgn * b.y - a.y) * t, a.z + (sgn * b.z - a.z) * t));
}

float Quat::Angle(const Quaternion& a, const Quaternion& b) {
  // From the relative rotation, which keeps precision for small angles.
  Quaternion d = glm::conjugate(Normalize(a)) * Normalize(b);
  // The absolute value treats q and -q as equal, keeping the result within 0 to 180.
  return 2.0f * std::atan2(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), std::fabs(d.w)) * Mathf::Rad2Deg;
}

Quaternion Quat::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta) {
  float angle = Angle(from, to);
  if (angle == 0.0f) return to;
  // The cap stops at the target: 30 degrees of a 90 degree gap gives t = 1/3, and 120 gives 1. A
  // negative delta turns away.
  return SlerpUnclamped(from, to, std::min(1.0f, maxDegreesDelta / angle));
}

}  // namespace eng
