/*
 * Scales the panel from nothing to full size over one second, after a two-second wait, leaving its
 * z scale as the scene set it.
 */
#include "missions/racing/earned_points_panel.h"

#include "platform/core/reflect_json.h"
#include "platform/core/transform.h"
#include "platform/tween/tween.h"

namespace offroad {
using namespace eng;
ENG_REGISTER_COMPONENT(EarnedPointsPanel);

void EarnedPointsPanel::Start() {
  const float z = transform()->localScale().z;
  transform()->SetLocalScale(Vector3(0, 0, z));
  TweenLocalScale(transform(), Vector3(1, 1, z), 1.0f, {.delay = 2.0f});
}
}  // namespace offroad
