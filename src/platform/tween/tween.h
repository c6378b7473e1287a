#pragma once
// Tweens: a value eased from where it stands to a goal over a time, then an
// optional completion. Each runs as a global routine that stops by itself
// once its target object is gone, so a tween never writes into a freed
// object. Scaled time by default; `unscaled` (or the process-wide default a
// panel may switch on) makes it run while the game is paused.
#include <functional>

#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/math/mathf.h"

namespace eng {

class Transform;
class RectTransform;

enum class Ease : uint8_t { Linear, InOutCubic, OutCubic, InOutBack, OutBack, InFlash, OutCirc, InOutSine };

// The eased fraction for t in 0..1 (t is clamped).
float EaseValue(Ease ease, float t);

struct TweenOptions {
  Ease ease = Ease::Linear;
  float delay = 0;         // before the start value is read
  int unscaled = -1;       // -1: the process default, 0: game time, 1: real time
  std::function<void()> onComplete;
};

struct TweenDefaults {
  // New tweens ignore the time scale (the results screens run at scale 0).
  static inline bool unscaled = false;
};

// Eases a float read by `get` when the tween starts (after its delay) towards
// `to`, calling `set` every frame and once at the end with `to` exactly.
RoutineHandle TweenFloat(Ref<Object> target, std::function<float()> get, std::function<void(float)> set, float to,
                         float duration, TweenOptions options = {});

// The same for three components at once.
RoutineHandle TweenVector3(Ref<Object> target, std::function<Vector3()> get, std::function<void(const Vector3&)> set,
                           const Vector3& to, float duration, TweenOptions options = {});

RoutineHandle TweenLocalScale(Transform* t, const Vector3& to, float duration, TweenOptions options = {});
RoutineHandle TweenLocalPosition(Transform* t, const Vector3& to, float duration, TweenOptions options = {});
RoutineHandle TweenPosition(Transform* t, const Vector3& to, float duration, TweenOptions options = {});
// Euler angles in degrees, eased per axis from the current ones.
RoutineHandle TweenLocalEuler(Transform* t, const Vector3& to, float duration, TweenOptions options = {});
RoutineHandle TweenAnchoredPosition(RectTransform* r, const Vector2& to, float duration, TweenOptions options = {});
RoutineHandle TweenSizeDelta(RectTransform* r, const Vector2& to, float duration, TweenOptions options = {});

}  // namespace eng
