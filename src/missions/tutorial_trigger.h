#pragma once
#include "missions/mission_points.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Collider;
}  // namespace eng

namespace offroad {

class MissionStartPoint;
class MissionDestination;

// Inside a point: shows the stop-the-car hint and stops the characters waving.
class TutorialTrigger : public eng::Behaviour {
 public:
  bool stopCarPanel = false;
  eng::Ref<MissionDestination> missionDestination;
  eng::Ref<MissionStartPoint> missionStart;

  void OnEnable() override;
  void OnTriggerEnter(eng::Collider* other) override;
  void OnTriggerExit(eng::Collider* other) override;

  template <class V>
  void Visit(V& v) {
    v.field("stopCarPanel", stopCarPanel);
  }

 private:
  void SetWaving(bool waving);
  VehicleColliders car_;
};

}  // namespace offroad
