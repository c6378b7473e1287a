#pragma once
// A mission garage: the car parks, the door closes behind it, the car is
// swapped (for a mission car or back for the player's own) with a full tank
// and the door opens again; driving out completes the story step.
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

#include <vector>

namespace eng {
class Animator;
class Transform;
}  // namespace eng

namespace offroad {

class MissionGarageCameraTrigger;

class MissionGarageEntryPoint : public eng::Behaviour {
 public:
  eng::Ref<eng::Transform> pointToSpawnCar;  // where the swapped car stands
  eng::Ref<eng::Transform> pointToSaveCar;   // where a resumed game puts it
  eng::Ref<eng::Animator> missionGarageDoorAnimator;
  int missionCarId = 0;  // index into the catalogue's mission cars
  bool garageOpened = false;
  bool needToSpawnCar = false;     // the door was not closed yet: look again
  bool needToCloseGarage = false;  // close the door once the car has left

  // The story steps completed here by driving out whose destinations are
  // other points than this one: put away with it once the car has left.
  std::vector<eng::Ref<eng::GameObject>> drivenOutDestinations;

  void CloseGarage(bool changeToMissionCar);
  void OpenGarage(bool drivingOut);
  void ChangeCar();
  eng::Routine WaitToCloseDoor();
  // The camera volume of this garage, else the one the story uses now.
  MissionGarageCameraTrigger* Trigger() const;

  template <class V>
  void Visit(V& v) {
    v.field("pointToSpawnCar", pointToSpawnCar);
    v.field("pointToSaveCar", pointToSaveCar);
    v.field("missionGarageDoorAnimator", missionGarageDoorAnimator);
    v.field("missionCarId", missionCarId);
    v.field("garageOpened", garageOpened);
    v.field("needToSpawnCar", needToSpawnCar);
    v.field("needToCloseGarage", needToCloseGarage);
    v.method("OpenGarage", &MissionGarageEntryPoint::OpenGarage);
    v.method("CloseGarage", &MissionGarageEntryPoint::CloseGarage);
    v.method("ChangeCar", &MissionGarageEntryPoint::ChangeCar);
  }

 private:
  bool DoorIs(const char* state) const;
  void DoorTrigger(const char* trigger, const char* unlessState);
  bool warnedNoDoor_ = false;
  eng::RoutineHandle doorWatch_;
};

}  // namespace offroad
