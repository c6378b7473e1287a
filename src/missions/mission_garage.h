#pragma once
// The story's mission garages, the race result and the other story pieces the
// mission engine drives. They hold what the engine reads and calls; the
// garages' and the race's own behaviour completes them.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Animator;
class Transform;
}  // namespace eng

namespace offroad {

// The racing scene's finish panel: a won race is paid on the way back.
struct FinishPanel {
  static inline bool needReward = false;
};

}  // namespace offroad
