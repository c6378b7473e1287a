/*
 * Forwards calls to widgets after testing the pointer, so callers can pass optional references
 * straight through. Loading a sprite is the exception: it takes a path and returns what the
 * resource lookup gives.
 */
#include "shell/core/ui_access.h"

#include "platform/anim/animator.h"
#include "platform/core/gameobject.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"

namespace offroad::ui {
using namespace eng;

void SetText(Text* text, std::string_view value) {
  if (text) text->SetText(std::string(value));
}

void SetSlider(Slider* slider, float min, float max, float value) {
  if (!slider) return;
  // The limits go in before the value, so that 60 meets a new range of 0 to 100 and not an earlier
  // 0 to 1.
  slider->minValue = min;
  slider->maxValue = max;
  // Setting up the slider this way does not run its change handlers, unlike SetSliderValue.
  slider->SetValueWithoutNotify(value);
}

void SetSliderValue(Slider* slider, float value) {
  if (slider) slider->SetValue(value);
}

void SetSprite(Image* image, std::shared_ptr<Sprite> sprite) {
  if (image) image->sprite = std::move(sprite);
}

std::shared_ptr<Sprite> LoadSprite(const std::string& path) { return Resources::Load<Sprite>(path); }

void SetAlpha(CanvasGroup* group, float alpha) {
  if (group) group->alpha = alpha;
}

void SetAlpha(GameObject* go, float alpha) {
  // An object without a canvas group is skipped by the null test in the other overload.
  if (go) SetAlpha(go->GetComponent<CanvasGroup>(), alpha);
}

void SetTrigger(Animator* animator, std::string_view trigger) {
  if (animator) animator->SetTrigger(trigger);
}

}  // namespace offroad::ui
