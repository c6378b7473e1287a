#include "platform/anim/two_bone_ik.h"

#include <algorithm>
#include <cmath>

#include "platform/core/transform.h"

namespace eng {

void TwoBoneIK::Solve(Transform& upper, Transform& lower, Transform& end, const Vector3& target, const Vector3* hint) {
  const Vector3 a = upper.position(), b = lower.position(), c = end.position();
  const float lab = glm::length(b - a), lbc = glm::length(c - b);
  if (lab < 1e-5f || lbc < 1e-5f) return;
  Vector3 toTarget = target - a;
  float d = glm::length(toTarget);
  if (d < 1e-5f) return;
  const Vector3 dir = toTarget / d;
  // Never quite straight, so the bend plane stays defined.
  d = std::clamp(d, std::fabs(lab - lbc) + 1e-4f, (lab + lbc) * 0.9999f);
  // Which way the joint bends: towards the hint, else as it is bent now.
  Vector3 pole = (hint ? *hint : b) - a;
  Vector3 perp = pole - dir * glm::dot(pole, dir);
  if (glm::dot(perp, perp) < 1e-10f) {
    perp = (b - a) - dir * glm::dot(b - a, dir);
    if (glm::dot(perp, perp) < 1e-10f) perp = std::fabs(dir.y) < 0.9f ? Vector3(0, -1, 0) : Vector3(0, 0, 1);
    perp -= dir * glm::dot(perp, dir);
  }
  perp = glm::normalize(perp);
  // The triangle of the two bones over the distance (law of cosines).
  const float x = (lab * lab - lbc * lbc + d * d) / (2 * d);
  const float h = std::sqrt(std::max(lab * lab - x * x, 0.0f));
  const Vector3 joint = a + dir * x + perp * h;
  upper.SetRotation(Quat::FromToRotation(b - a, joint - a) * upper.rotation());
  const Vector3 b2 = lower.position(), c2 = end.position();
  lower.SetRotation(Quat::FromToRotation(c2 - b2, a + dir * d - b2) * lower.rotation());
}

}  // namespace eng
