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

// Where the car is parked in and driven out of a mission garage.
class MissionGarageEntryPoint : public eng::Behaviour {
 public:
  bool garageOpened = false;
  bool needToCloseGarage = false;
  eng::Ref<eng::Transform> pointToSaveCar;
  int openCount = 0;   // how often the garage was opened (for the story's checks)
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

// The camera trigger in front of the mission garage; holds the garage the
// story uses now.
class MissionGarageCameraTrigger : public eng::Behaviour {
 public:
  static inline eng::Ref<MissionGarageCameraTrigger> obj;
  eng::Ref<MissionGarageEntryPoint> missionGarageEntryPoint;
  void Awake() override;
  template <class V>
  void Visit(V& v) {
    v.field("missionGarageEntryPoint", missionGarageEntryPoint);
  }
};

class MissionGarageDoorPolice : public eng::Behaviour {
 public:
  static inline eng::Ref<MissionGarageDoorPolice> obj;
  eng::Ref<eng::Animator> doorAnimator;
  void Awake() override;
  template <class V>
  void Visit(V& v) {
    v.field("doorAnimator", doorAnimator);
  }
};

class MissionGarageDoorVinnie : public eng::Behaviour {
 public:
  static inline eng::Ref<MissionGarageDoorVinnie> obj;
  eng::Ref<eng::Animator> doorAnimator;
  void Awake() override;
  template <class V>
  void Visit(V& v) {
    v.field("doorAnimator", doorAnimator);
  }
};

// The racing scene's finish panel: a won race is paid on the way back.
struct FinishPanel {
  static inline bool needReward = false;
};

}  // namespace offroad
