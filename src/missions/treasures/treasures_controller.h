#pragma once
// Treasures hidden at fixed spots of the world: each is collected once per
// installation for gems. A treasure's id is its spawn point's index, so the
// spawn points must never be reordered.
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Animator;
class GameObject;
class Prefab;
class Transform;
}  // namespace eng

namespace offroad {

class TreasureObject;

class TreasuresController : public eng::Behaviour {
 public:
  static inline eng::Ref<TreasuresController> obj;
  static constexpr int kGems = 10;

  std::vector<eng::Ref<eng::Transform>> treasuresSpawnPoints;
  std::shared_ptr<eng::Prefab> treasureTemplate;
  std::vector<eng::Ref<TreasureObject>> spawnedTreasures;
  eng::Ref<eng::GameObject> treasuresTutorialPanel;
  eng::Ref<eng::Animator> treasureCollectedPanel;

  void OnEnable() override;
  void OnDestroy() override;
  void CollectTreasure(int treasureId);
  void SetTreasuresVisible(bool visible);

  template <class V>
  void Visit(V& v) {
    v.field("treasuresSpawnPoints", treasuresSpawnPoints);
    v.field("treasureTemplate", treasureTemplate);
    v.field("treasuresTutorialPanel", treasuresTutorialPanel);
    v.field("treasureCollectedPanel", treasureCollectedPanel);
    v.method("CollectTreasure", &TreasuresController::CollectTreasure);
    v.method("SetTreasuresVisible", &TreasuresController::SetTreasuresVisible);
  }
};

}  // namespace offroad
