/*
 * Hides the row at zero scale, then grows it to full size in half a second once its delay has
 * passed.
 */
#include "missions/racing/finish_player_scores_element.h"

#include "platform/core/reflect_json.h"
#include "platform/core/transform.h"
#include "platform/tween/tween.h"

namespace offroad {
using namespace eng;
ENG_REGISTER_COMPONENT(FinishPlayerScoresElement);

void FinishPlayerScoresElement::Start() {
  transform()->SetLocalScale(Vector3(0, 0, 0));
  TweenLocalScale(transform(), Vector3(1, 1, 1), 0.5f, {.delay = delay});
}
}  // namespace offroad
