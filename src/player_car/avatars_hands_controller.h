#pragma once
// Pins a seated character's hands and feet to four targets each animator
// update: the driver model to the car's wheel and pedals, a passenger to the
// targets beside the seat it was placed in.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Animator;
class Transform;
}  // namespace eng

namespace offroad {

struct LimbTargets {
  eng::Ref<eng::Animator> anim;
  eng::Ref<eng::Transform> leftIkTarget, rightIkTarget, leftFootIkTarget, rightFootIkTarget;
  // Hands, then feet, at the targets' world poses with full weight.
  void Pin() const;
  template <class V>
  void VisitTargets(V& v) {
    v.field("anim", anim);
    v.field("leftIkTarget", leftIkTarget);
    v.field("rightIkTarget", rightIkTarget);
    v.field("leftFootIkTarget", leftFootIkTarget);
    v.field("rightFootIkTarget", rightFootIkTarget);
  }
};

class AvatarsHandsController : public eng::Behaviour, public LimbTargets {
 public:
  void Start() override;
  void OnAnimatorIK(int layer) override;
  template <class V>
  void Visit(V& v) {
    VisitTargets(v);
  }
};

}  // namespace offroad
