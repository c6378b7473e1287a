/*
 * Ramps the alpha between two limits and swaps them after each second to reverse direction. With 0
 * and 0.5, alpha is 0.25 halfway.
 */
#include "shell/hint_animation.h"

#include <utility>

#include "platform/core/reflect_json.h"
#include "platform/core/time.h"
#include "platform/ui/graphic.h"

namespace offroad {

ENG_REGISTER_COMPONENT(HintAnimation);

void HintAnimation::Update() {
  value += eng::Time::deltaTime;
  if (image) image->color.a = minimum + (maximum - minimum) * eng::Mathf::Clamp01(value);
  if (value >= 1) {
    value = 0;
    std::swap(minimum, maximum);
  }
}

}  // namespace offroad
