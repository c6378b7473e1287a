/*
 * Each late update puts this transform at OffsetPosition taken through the target's transform;
 * enabled without a target, it switches itself off.
 */
#include "player_car/set_position.h"

#include "platform/core/reflect_json.h"
#include "platform/log/log.h"

namespace offroad {

void SetPosition::OnEnable() {
  if (TargetTransform) return;
  eng::Log::Error("targetTransform is null");
  SetEnabled(false);
}

void SetPosition::LateUpdate() {
  if (TargetTransform) transform()->SetPosition(TargetTransform->TransformPoint(OffsetPosition));
}

ENG_REGISTER_COMPONENT(SetPosition);

}  // namespace offroad
