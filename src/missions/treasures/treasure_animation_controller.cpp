/*
 * Switches the notice's own object off one second after its animation reports the end, through a
 * reference tested again when the delay runs out.
 */
#include "missions/treasures/treasure_animation_controller.h"

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/routine.h"

namespace offroad {
ENG_REGISTER_COMPONENT(TreasureAnimationController);

void TreasureAnimationController::AnimationEnded() {
  eng::Ref<eng::GameObject> self(gameObject());
  Invoke([self] { if (self) self->SetActive(false); }, 1.0f);
}
}  // namespace offroad
