/*
 * Clears the pending race reward on a statics reset, so it does not carry over.
 */
#include "missions/mission_garage.h"

#include "platform/anim/animator.h"
#include "platform/core/reflect_json.h"
#include "platform/core/transform.h"
#include "platform/core/statics.h"

namespace offroad {

ENG_STATIC_RESET([] {
  FinishPanel::needReward = false;
});

}  // namespace offroad
