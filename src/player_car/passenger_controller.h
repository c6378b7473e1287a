#pragma once
// A mission passenger, posed by the targets of the seat it sits in.
#include "player_car/avatars_hands_controller.h"

namespace offroad {

class PassengerController : public eng::Behaviour, public LimbTargets {
 public:
  // Targets: the seat's "HandTargetL", "HandTargetR", "FootTargetL", "FootTargetR".
  void Start() override;
  void OnAnimatorIK(int layer) override;
  template <class V>
  void Visit(V& v) {
    VisitTargets(v);
  }
};

}  // namespace offroad
