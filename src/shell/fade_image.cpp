/*
 * Runs the overlay's fades through animator triggers and reports their ends through two flags.
 * Awake leaves the object inactive and marked as faded out, so it must be activated before a fade
 * can play, and the end of a fade-out deactivates it again.
 */
#include "shell/fade_image.h"

#include "platform/anim/animator.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "platform/ui/graphic.h"

namespace offroad {

ENG_REGISTER_COMPONENT(FadeImage);
ENG_STATIC_RESET([] { FadeImage::obj = nullptr; });

void FadeImage::Awake() {
  obj = this;
  fadedOut = true;
  gameObject()->SetActive(false);
}

void FadeImage::OnDestroy() {
  // A newer instance may have taken over obj; only the current holder clears it.
  if (obj.get() == this) obj = nullptr;
}

void FadeImage::FadeIn() {
  if (animator) animator->SetTrigger("FadeIn");
}

void FadeImage::FadeOut() {
  if (animator) animator->SetTrigger("FadeOut");
}

void FadeImage::FadedIn() { fadedIn = true; }

void FadeImage::FadedOut() {
  fadedOut = true;
  gameObject()->SetActive(false);
}

void FadeImage::LateUpdate() {
  if (!animator || !image) return;
  const eng::AnimatorStateInfo s = animator->GetCurrentAnimatorStateInfo(0);
  // Progress can run past 1 after the clip ends. A quarter into FadeOut gives alpha 0.75.
  const float t = eng::Mathf::Clamp01(s.normalizedTime);
  if (s.IsName("FadeIn")) image->color.a = t;
  else if (s.IsName("FadeOut")) image->color.a = 1 - t;
}

}  // namespace offroad
