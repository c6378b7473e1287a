#include "player_car/check_point_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "missions/boxes_controller.h"
#include "missions/missions_controller.h"
#include "ownership/car_service_controller.h"
#include "ownership/fuel_controller.h"
#include "ownership/shop_controller.h"
#include "ownership/test_drive_controller.h"
#include "platform/anim/animator.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/resources.h"
#include "platform/core/statics.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/math/random.h"
#include "platform/physics/physics.h"
#include "platform/ui/controls.h"
#include "player_car/game_ui_manager.h"
#include "player_car/mobile_input_manager.h"
#include "player_car/player_car_host.h"
#include "player_car/race_hooks.h"
#include "world/world_terrain.h"
#include "player_car/spawn_car.h"
#include "shell/content_manager.h"
#include "shell/core/keys.h"
#include "shell/core/show.h"
#include "shell/core/ui_access.h"
#include "shell/main_game_manager.h"
#include "vehicle/vehicle_changer.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/vehicle_host.h"
#include "world/game_time.h"
#include "world/traffic_component.h"

namespace offroad {

using namespace eng;
using namespace spawn;

ENG_REGISTER_COMPONENT(CheckPointManager);
ENG_STATIC_RESET([] { CheckPointManager::obj = nullptr; });

// ---------------------------------------------------------------- CheckPointManager

void CheckPointManager::Awake() {
  obj = this;
  if ((keys::TutorialPassed.IsSet() || keys::GasStationPassed.IsSet()) && World::Get().activeScene().name == "Game")
    UpdateSpawnPoint();
}

void CheckPointManager::Start() {
  if (GameUIManager* hud = GameUIManager::obj; hud && hud->checkPointText) {
    checkPointText = hud->checkPointText;
    wrongWayText = hud->wrongWayText;
    checkpointArrow = hud->checkPointArrow;
    Show(checkPointText, false);
    Show(wrongWayText, false);
    Show(checkpointArrow, false);
  }
  if (!checkPoints.empty() && checkPoints[0] && !checkPoints[0]->activeSelf() &&
      World::Get().activeScene().name == "Game")
    checkPoints[0]->SetActive(true);
}

bool CheckPointManager::PoseInWorld(const Vector3& p) {
  if (!AllFinite(p)) return false;
  // Without a map, only what no scene reaches: 100 km out, 1 km down, 10 km up.
  if (std::abs(p.x) > 1e5f || std::abs(p.z) > 1e5f || p.y < -1000 || p.y > 1e4f) return false;
  const WorldTerrain* terrain = WorldTerrain::obj.get();
  if (!terrain || !terrain->loaded()) return true;
  constexpr float kMargin = 50;  // the world's edge props stand a little past the map
  const Vector2 lo = terrain->minCorner();
  if (p.x < lo.x - kMargin || p.z < lo.y - kMargin || p.x > lo.x + terrain->size() + kMargin ||
      p.z > lo.y + terrain->size() + kMargin)
    return false;
  // A saved pose sits on the wheels, so its origin is never a metre under the
  // ground, nor hundreds of metres over it.
  const float ground = terrain->HeightAt(p.x, p.z);
  return p.y >= ground - 1.0f && p.y <= ground + 500.0f;
}

void CheckPointManager::UpdateSpawnPoint() {
  if (spawnPlaceholder.empty() || !spawnPlaceholder[0]) return;
  Transform* place = spawnPlaceholder[0]->transform();
  if (keys::SavedCarPositionX.Exists()) {
    const Vector3 p(keys::SavedCarPositionX.Get(), keys::SavedCarPositionY.Get(), keys::SavedCarPositionZ.Get());
    const Vector3 e(keys::SavedCarRotationX.Get(), keys::SavedCarRotationY.Get(), keys::SavedCarRotationZ.Get());
    // A damaged pose (not a number, far outside the world, under the ground,
    // as a store or cloud record may carry) would leave the car falling for
    // ever: beside the shop instead.
    if (AllFinite(e) && PoseInWorld(p)) {
      place->SetPosition(p);
      place->SetEulerAngles(e);
      return;
    }
    Log::Warning("CheckPointManager: the saved car pose is not a place in the world; the car starts beside the shop");
  }
  // The shop may wake after this manager in the scene's order.
  ShopController* shop = ShopController::obj ? ShopController::obj.get() : FindObjectOfType<ShopController>();
  if (shop && shop->nearShopCarPosition) {
    Transform* anchor = shop->nearShopCarPosition;
    place->SetPosition(anchor->position());
    place->SetEulerAngles(anchor->eulerAngles());
  }
}

void CheckPointManager::ActivateNextCheckpoint() {
  if (currentCheckpoint >= int(checkPoints.size())) return;
  Show(checkPoints[size_t(currentCheckpoint)], false);
  ++currentCheckpoint;
  if (currentCheckpoint < int(checkPoints.size())) Show(checkPoints[size_t(currentCheckpoint)], true);
}

}  // namespace offroad
