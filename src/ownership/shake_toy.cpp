/*
 * Makes a toy wobble at intervals while it is enabled. A repeating call to Shake restarts the Run
 * routine, which tilts the toy around its rest rotation with fading swings.
 */
#include "ownership/shake_toy.h"

#include <cmath>

#include "platform/core/reflect_json.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/math/random.h"

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(ShakeToy);

void ShakeToy::OnEnable() {
  // Taken before the first shake, since later resets return to this rotation.
  rest_ = transform()->localRotation();
  InvokeRepeating([this] { Shake(); }, 0.1f, kPeriod);
}

void ShakeToy::OnDisable() {
  CancelInvoke();
  shaking_.Stop();
  transform()->SetLocalRotation(rest_);
}

void ShakeToy::Shake() {
  // Two routines would fight over the rotation, and a stopped one can leave the toy tilted.
  shaking_.Stop();
  transform()->SetLocalRotation(rest_);
  shaking_ = StartRoutine(Run());
}

Routine ShakeToy::Run() {
  // The floor keeps the divisions by duration below from dividing by zero.
  const float duration = std::max(time, 0.01f);
  const int swings = std::max(vibrato, 1);
  // Each swing leans the other way, its direction spread by `randomness`.
  float heading = Random::Range(0.0f, 360.0f);
  int swing = -1;
  Vector3 axis(1, 0, 0);
  for (float t = 0; t < duration; t += float(Time::deltaTime)) {
    const int now = int(t / duration * float(swings));
    if (now != swing) {
      swing = now;
      heading += 180 + Random::Range(-randomness, randomness);
      const float a = heading * Mathf::Deg2Rad;
      axis = Vector3(std::cos(a), 0, std::sin(a));
    }
    const float phase = std::sin((t / duration * float(swings)) * Mathf::PI);
    // The axis already flips with each swing, so the sine's sign is dropped or the two would
    // cancel out. With the defaults, t = 0.1 gives 20 * 0.9 * 1 = 18 degrees.
    const float angle = strengh * (1 - t / duration) * std::fabs(phase);
    transform()->SetLocalRotation(rest_ * Quat::AngleAxis(angle, axis));
    co_await NextFrame();
  }
  transform()->SetLocalRotation(rest_);
}

}  // namespace offroad
