#pragma once
// The spawn placeholders (the first carries the saved pose) and the racing
// checkpoints.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "vehicle/modules/transmission.h"

namespace eng {
class GameObject;
}  // namespace eng

namespace offroad {

class CheckPointManager : public eng::Behaviour {
 public:
  static inline eng::Ref<CheckPointManager> obj;

  std::vector<eng::Ref<eng::GameObject>> checkPoints;
  eng::Ref<eng::GameObject> checkPointText;
  eng::Ref<eng::GameObject> wrongWayText;
  eng::Ref<eng::GameObject> checkpointArrow;
  eng::Ref<eng::GameObject> checkPointImage;
  std::vector<eng::Ref<eng::GameObject>> spawnPlaceholder;  // [0] carries the saved pose
  int currentCheckpoint = 0;

  void Awake() override;
  void Start() override;
  // Moves placeholder 0 to the saved pose, or beside the shop for a new player.
  void UpdateSpawnPoint();
  // A saved pose the car can start at: a number, inside the map, neither
  // under its ground nor far over it.
  static bool PoseInWorld(const eng::Vector3& p);
  void ActivateNextCheckpoint();

  template <class V>
  void Visit(V& v) {
    v.field("checkPoints", checkPoints);
    v.field("checkPointImage", checkPointImage);
    v.field("spawnPlaceholder", spawnPlaceholder);
    v.method("UpdateSpawnPoint", &CheckPointManager::UpdateSpawnPoint);
    v.method("ActivateNextCheckpoint", &CheckPointManager::ActivateNextCheckpoint);
  }
};

}  // namespace offroad
