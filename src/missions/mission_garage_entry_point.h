#pragma once
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Transform;
}  // namespace eng

namespace offroad {

// Where the car is parked in and driven out of a mission garage.
class MissionGarageEntryPoint : public eng::Behaviour {
 public:
  bool garageOpened = false;
  bool needToCloseGarage = false;
  eng::Ref<eng::Transform> pointToSaveCar;
  int openCount = 0;  // how often the garage was opened (for the story's checks)
  int closeCount = 0;

  void OpenGarage(bool drivingOut);
  void CloseGarage(bool changeToMissionCar);

  template <class V>
  void Visit(V& v) {
    v.field("garageOpened", garageOpened);
    v.field("needToCloseGarage", needToCloseGarage);
    v.field("pointToSaveCar", pointToSaveCar);
    v.method("OpenGarage", &MissionGarageEntryPoint::OpenGarage);
    v.method("CloseGarage", &MissionGarageEntryPoint::CloseGarage);
  }
};

}  // namespace offroad
