/*
 * Holds the settings and running state of a shake: setting canShake starts it, and Update clears
 * the flag when the time is up.
 */
#pragma once
// Shakes the main camera for a while once asked (canShake).
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/mathf.h"

namespace eng {
class Transform;
}

namespace offroad {

class CameraShake : public eng::Behaviour {
 public:
  float power = 0.25f;
  // Both setting and timer: counts down while shaking, then is refilled from initialDuration.
  float duration = 1;
  float slowDownAmount = 1;
  eng::Ref<eng::Transform> camera;
  bool canShake = false;
  eng::Vector3 startPosition{0, 0, 0};
  float initialDuration = 0;

  void Start() override;
  void Update() override;
  template <class V>
  void Visit(V& v) {
    v.field("power", power);
    v.field("duration", duration);
    v.field("slowDownAmount", slowDownAmount);
    v.field("canShake", canShake);
  }
};

}  // namespace offroad
