#pragma once
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace offroad {

class MissionGarageEntryPoint;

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

}  // namespace offroad
