/*
 * Plays a short pop-out each time the object is enabled: it grows while sliding to x = 150, then
 * switches itself off after two seconds. Disabling stops both tweens and restores the start state,
 * so the next showing begins from the same place.
 */
#include "missions/racing/points_difference.h"

#include "platform/anim/animator.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/transform.h"
#include "platform/tween/tween.h"

namespace offroad {
using namespace eng;
ENG_REGISTER_COMPONENT(PointsDifference);

// Taken before any slide, so this is the true resting place.
void PointsDifference::Awake() { home_ = transform()->localPosition(); }

void PointsDifference::OnEnable() {
  transform()->SetLocalScale(Vector3(0, 0, 0));
  scale_ = TweenLocalScale(transform(), Vector3(1, 1, 1), 1.0f);
  const Vector3 out(150, home_.y, home_.z);
  move_ = TweenLocalPosition(transform(), out, 1.25f, {.ease = Ease::OutCirc});
  for (auto& a : animations)
    if (a) a->Rebind();
  // The reference is tested in the callback because the object may be gone by then.
  Ref<GameObject> self(gameObject());
  Invoke([self] { if (self) self->SetActive(false); }, 2.0f);
}

void PointsDifference::OnDisable() {
  // The tweens stop first, otherwise they could overwrite the reset below.
  scale_.Stop();
  move_.Stop();
  transform()->SetLocalScale(Vector3(0, 0, 0));
  transform()->SetLocalPosition(home_);
}
}  // namespace offroad
