#pragma once
// A limb of two bones (upper arm and forearm, thigh and shin) bent so its
// end reaches a target: the knee or elbow lands in the plane of the hint (or
// of its current bend), the limb never stretches, and a target out of reach
// is pointed at with the limb straight.
#include "platform/math/mathf.h"

namespace eng {

class Transform;

struct TwoBoneIK {
  // Moves `upper` and `lower` (by rotation only) so `end` reaches `target`.
  // `hint`, when given, is where the middle joint should point.
  static void Solve(Transform& upper, Transform& lower, Transform& end, const Vector3& target, const Vector3* hint);
};

}  // namespace eng
