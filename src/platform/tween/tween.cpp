/*
 * Eases floats and vectors from their current value to a goal, one step per frame. The Transform
 * and RectTransform helpers wrap their target in a Ref and pass a getter and a setter to
 * TweenVector3, which, like TweenFloat, starts the shared Run coroutine as a global routine. Run
 * waits out the delay, reads the start value, writes eased values until the duration is used up
 * and then writes the goal itself. TweenDefaults supplies the clock for tweens that don't choose
 * one.
 */
#include "platform/tween/tween.h"

#include <algorithm>
#include <cmath>

#include "platform/core/statics.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/ui/canvas.h"

namespace eng {

ENG_STATIC_RESET([] { TweenDefaults::unscaled = false; });

// The curves give 0 at 0 and 1 at 1, but the Back ones leave that range on the way: OutBack at t =
// 0.5 gives about 1.088.
float EaseValue(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  constexpr float kBack = 1.70158f;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
    case Ease::OutCubic: return 1 - std::pow(1 - t, 3.0f);
    case Ease::InOutBack: {
      const float c = kBack * 1.525f;
      return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c + 1) * 2 * t - c)) / 2
                      : (std::pow(2 * t - 2, 2.0f) * ((c + 1) * (t * 2 - 2) + c) + 2) / 2;
    }
    case Ease::OutBack: {
      const float u = t - 1;
      return 1 + (kBack + 1) * u * u * u + kBack * u * u;
    }
    case Ease::InFlash: return t * t;  // a single flash: accelerating in, no overshoot
    case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::InOutSine: return -(std::cos(Mathf::PI * t) - 1) / 2;
  }
  return t;
}

namespace {

bool Unscaled(const TweenOptions& o) { return o.unscaled < 0 ? TweenDefaults::unscaled : o.unscaled == 1; }

// The arguments are taken by value because the coroutine outlives the call that started it;
// references to the caller's locals would dangle after the first wait.
template <class T>
Routine Run(Ref<Object> target, std::function<T()> get, std::function<void(const T&)> set, T to, float duration,
            TweenOptions o) {
  // Settled once, so changing the default later doesn't switch the clock of a tween already under
  // way.
  const bool unscaled = Unscaled(o);
  if (o.delay > 0) {
    if (unscaled)
      co_await RealSeconds(o.delay);
    else
      co_await Seconds(o.delay);
  }
  if (!target) co_return;
  const T from = get();
  float elapsed = 0;
  // With duration 1 and frames of 0.4 the writes fall at 0, 0.4 and 0.8; at 1.2 the loop ends and
  // the goal is set. A duration of 0 goes straight to the goal.
  while (elapsed < duration) {
    const float f = EaseValue(o.ease, elapsed / duration);
    set(from + (to - from) * f);
    co_await NextFrame();
    // The object may have gone during the wait, and the helpers' setters use it without a check of
    // their own.
    if (!target) co_return;
    elapsed += unscaled ? Time::unscaledDeltaTime : Time::deltaTime;
  }
  set(to);
  if (o.onComplete) o.onComplete();
}

}  // namespace

RoutineHandle TweenFloat(Ref<Object> target, std::function<float()> get, std::function<void(float)> set, float to,
                         float duration, TweenOptions options) {
  return StartGlobalRoutine(Run<float>(target, std::move(get), [set = std::move(set)](const float& v) { set(v); },
                                       to, duration, std::move(options)));
}

RoutineHandle TweenVector3(Ref<Object> target, std::function<Vector3()> get, std::function<void(const Vector3&)> set,
                           const Vector3& to, float duration, TweenOptions options) {
  return StartGlobalRoutine(Run<Vector3>(target, std::move(get), std::move(set), to, duration, std::move(options)));
}

RoutineHandle TweenLocalScale(Transform* t, const Vector3& to, float duration, TweenOptions options) {
  Ref<Transform> r(t);
  return TweenVector3(
      r, [r] { return r->localScale(); }, [r](const Vector3& v) { r->SetLocalScale(v); }, to, duration,
      std::move(options));
}

RoutineHandle TweenLocalPosition(Transform* t, const Vector3& to, float duration, TweenOptions options) {
  Ref<Transform> r(t);
  return TweenVector3(
      r, [r] { return r->localPosition(); }, [r](const Vector3& v) { r->SetLocalPosition(v); }, to, duration,
      std::move(options));
}

RoutineHandle TweenPosition(Transform* t, const Vector3& to, float duration, TweenOptions options) {
  Ref<Transform> r(t);
  return TweenVector3(
      r, [r] { return r->position(); }, [r](const Vector3& v) { r->SetPosition(v); }, to, duration,
      std::move(options));
}

// Plain numbers are eased, with no shortest way round: a start read as 350 and a goal of 10 pass
// through 180 and turn 340 degrees back.
RoutineHandle TweenLocalEuler(Transform* t, const Vector3& to, float duration, TweenOptions options) {
  Ref<Transform> r(t);
  return TweenVector3(
      r, [r] { return r->localEulerAngles(); }, [r](const Vector3& v) { r->SetLocalEulerAngles(v); }, to, duration,
      std::move(options));
}

RoutineHandle TweenAnchoredPosition(RectTransform* rt, const Vector2& to, float duration, TweenOptions options) {
  Ref<RectTransform> r(rt);
  return TweenVector3(
      r, [r] { return Vector3(r->anchoredPosition.x, r->anchoredPosition.y, 0); },
      [r](const Vector3& v) { r->anchoredPosition = Vector2(v.x, v.y); }, Vector3(to.x, to.y, 0), duration,
      std::move(options));
}

RoutineHandle TweenSizeDelta(RectTransform* rt, const Vector2& to, float duration, TweenOptions options) {
  Ref<RectTransform> r(rt);
  return TweenVector3(
      r, [r] { return Vector3(r->sizeDelta.x, r->sizeDelta.y, 0); },
      [r](const Vector3& v) { r->sizeDelta = Vector2(v.x, v.y); }, Vector3(to.x, to.y, 0), duration,
      std::move(options));
}

}  // namespace eng
