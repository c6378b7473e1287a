#pragma once
// The points gained, flying out beside the score each time it is shown and
// gone two seconds later.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/math/mathf.h"

namespace eng {
class Animator;
}

namespace offroad {

class PointsDifference : public eng::Behaviour {
 public:
  std::vector<eng::Ref<eng::Animator>> animations;  // restarted on each showing

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  template <class V>
  void Visit(V& v) {
    v.field("animations", animations);
  }

 private:
  eng::Vector3 home_{0, 0, 0};
  eng::RoutineHandle scale_, move_;
};

}  // namespace offroad
