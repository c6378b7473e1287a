#pragma once
// The mission engine. The shell reads the active missions and the toy reward
// state; the mission table and its engine complete the class.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Transform;
}

namespace offroad {

// One entry of the mission table (only the fields read so far).
struct Mission {
  int toyId = 0;  // interior toy given on completion; 0 = none
  template <class V>
  void Visit(V& v) {
    v.field("toyId", toyId);
  }
};

class MissionsController : public eng::Behaviour {
 public:
  static inline eng::Ref<MissionsController> obj;

  std::vector<Mission> missions;
  std::vector<int> activeMissionsIds;
  std::vector<eng::Ref<eng::Transform>> gasStations;  // [0]: the tutorial's first station
  bool needToyReward = false;
  int missionIdToyReward = 0;  // 0: show toyRewardId instead
  int toyRewardId = 0;

  void Awake() override;
  bool IsMissionActive(int id) const;
  // Reads the stored missions state ("SerializedMissionsData").
  void LoadMissionsData();

  template <class V>
  void Visit(V& v) {
    v.field("missions", missions);
    v.field("activeMissionsIds", activeMissionsIds);
    v.field("gasStations", gasStations);
    v.field("toyRewardId", toyRewardId);
    v.method("LoadMissionsData", &MissionsController::LoadMissionsData);
  }
};

}  // namespace offroad
