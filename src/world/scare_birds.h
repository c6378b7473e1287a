#pragma once
// Scares the birds of a landing-spot group when the car passes close by:
// on the first of every 11 frames the car is near and moving.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class LandingSpotGroup;
}

namespace offroad {

class VehicleController;

class ScareBirds : public eng::Behaviour {
 public:
  static constexpr float kReach = 20;
  eng::Ref<eng::LandingSpotGroup> landingSpotController;
  eng::Ref<VehicleController> vc;
  int counter = 0;
  void Update() override;
  template <class V>
  void Visit(V& v) {
    v.field("landingSpotController", landingSpotController);
  }
};

}  // namespace offroad
