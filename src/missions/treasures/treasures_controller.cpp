/*
 * Places treasures at the spawn points whose index has no stored key, and pays out when one is
 * collected. OnEnable fills spawnedTreasures in step with the spawn points and gives the placed
 * object its index. The object's trigger passes that index back to CollectTreasure, which stores
 * it, so a later OnEnable skips the point.
 */
#include "missions/treasures/treasures_controller.h"

#include <string>

#include "missions/mission_links.h"
#include "missions/treasures/treasure_object.h"
#include "platform/anim/animator.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/resources.h"
#include "platform/core/statics.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "player_car/spawn_car.h"
#include "services/achievements.h"
#include "shell/core/keys.h"
#include "shell/core/saturating.h"
#include "shell/core/show.h"
#include "shell/gems_controller.h"

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(TreasuresController);
ENG_STATIC_RESET([] { TreasuresController::obj = nullptr; });

void TreasuresController::OnEnable() {
  obj = this;
  // One slot per spawn point, all null at first, so an id indexes this list directly even when
  // points are skipped or there is no template.
  spawnedTreasures.assign(treasuresSpawnPoints.size(), nullptr);
  if (!treasureTemplate) {
    Log::Warning("TreasuresController: no treasure template; no treasures placed");
    return;
  }
  for (size_t i = 0; i < treasuresSpawnPoints.size(); ++i) {
    if (keys::Treasure.Exists(int(i)) || !treasuresSpawnPoints[i]) continue;
    GameObject* t = Instantiate(*treasureTemplate, treasuresSpawnPoints[i].get());
    if (!t) continue;
    TreasureObject* treasure = t->GetComponent<TreasureObject>();
    // A template without the component gets one here, since the id must travel with the object for
    // its trigger to report it.
    if (!treasure) treasure = t->AddComponent<TreasureObject>();
    treasure->id = int(i);
    spawnedTreasures[i] = treasure;
  }
}

void TreasuresController::OnDestroy() {
  // Another instance may have taken obj since, so it is cleared only while it still points here.
  if (obj.get() == this) obj = nullptr;
}

void TreasuresController::CollectTreasure(int treasureId) {
  if (mission_links::TestDriveActive()) return;
  if (treasureId < 0 || treasureId >= int(spawnedTreasures.size())) {
    Log::Warning("TreasuresController: no treasure " + std::to_string(treasureId));
    return;
  }
  Achievements::TreasureFound();
  keys::Treasure.Set(treasureId, 1);
  if (TreasureObject* t = spawnedTreasures[size_t(treasureId)]) Destroy(t->gameObject());
  spawnedTreasures[size_t(treasureId)] = nullptr;
  // The count before this treasure: 0 means it is the first, which also brings up the tutorial
  // panel. With n = 4, both the key and the user property get 5.
  const int n = keys::TotalTreasures.Get();
  if (n == 0) Show(treasuresTutorialPanel, true);
  keys::TotalTreasures.Set(SaturatingAdd(n, 1));
  mission_links::SetUserProperty("TreasuresCollected", std::to_string(SaturatingAdd(n, 1)));
  if (Animator* notice = treasureCollectedPanel) {
    Show(notice->gameObject(), true);
    notice->SetTrigger("MissionCompleted");
  }
  if (GameObject* car = mission_links::PlayerCar())
    SaveCarState::Save(car->transform(), 1, mission_links::PlayerCarFuel(), false);
  if (GemsController::obj) GemsController::obj->AddGems(kGems);
  Log::Info("treasures: treasure " + std::to_string(treasureId) + " collected: +" + std::to_string(kGems) + " gems");
  mission_links::ReleaseUnusedResources();
}

void TreasuresController::SetTreasuresVisible(bool visible) {
  for (auto& t : spawnedTreasures)
    if (t) Show(t->gameObject(), visible);
}

}  // namespace offroad
