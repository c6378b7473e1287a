#pragma once
// Setters that change one component of a transform and keep the others.
#include "platform/core/transform.h"

namespace offroad::TransformExtensions {

inline void SetLocalEulerZ(eng::Transform& t, float z) {
  eng::Vector3 e = t.localEulerAngles();
  e.z = z;
  t.SetLocalEulerAngles(e);
}

inline void SetLocalScaleZ(eng::Transform& t, float z) {
  eng::Vector3 s = t.localScale();
  s.z = z;
  t.SetLocalScale(s);
}

}  // namespace offroad::TransformExtensions
