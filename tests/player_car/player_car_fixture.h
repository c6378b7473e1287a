#pragma once
// A small world for the player's car: flat ground, the game's own catalogue
// (read from the game scene), the spawner with its placeholder, the shop
// anchor, and whatever else a test adds to the scene before it loads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/gameobject.h"
#include "platform/core/resources.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/store/player_prefs.h"
#include "platform/testing/scoped_world.h"
#include "platform/testing/temp_dir.h"
#include "platform/physics/install.h"
#include "player_car/spawn_car.h"
#include "shell/core/keys.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/wheel_controller.h"

namespace offroad::testing {

using nlohmann::json;

inline json GameSceneObject(const std::string& name) {
  std::ifstream in(OFFROAD_SOURCE_DIR "/assets/scenes/Game.json");
  json game = json::parse(in);
  for (auto& o : game["objects"])
    if (o["name"] == name) return o;
  return {};
}

struct SceneSpec {
  bool missions = true;          // a MissionsController: the game scene's spawn path
  bool placeholders = true;
  bool garage = false;
  json missionTable = json::array();
  json extra = json::array();    // more objects
  std::function<void()> store;   // stored keys, written before the scene loads
};

inline json SpawnScene(const SceneSpec& s) {
  json objs = json::parse(R"([
    {"id": 2, "name": "Ground", "tag": "Tarmac", "transform": {"position": [-300, 0, -300]},
     "components": [{"type": "TerrainCollider", "width": 600, "depth": 600, "resolution": 2, "generator": "Flat"}]},
    {"id": 4, "name": "SpawnCar", "components": [{"type": "SpawnCar"}, {"type": "VehicleChanger"}]},
    {"id": 5, "name": "CheckPointManager", "components": [{"type": "CheckPointManager"}],
     "children": [{"id": 6, "name": "Placeholder", "transform": {"position": [0, 0.75, 0]}}]},
    {"id": 7, "name": "CarShop", "components": [{"type": "ShopController", "nearShopCarPosition": "@8"}],
     "children": [{"id": 8, "name": "Anchor", "transform": {"position": [30, 0.75, 40], "rotation": [0, 90, 0]}}]},
    {"id": 9, "name": "FuelController", "components": [{"type": "FuelController"}]}
  ])");
  json content = GameSceneObject("ContentManager");
  content["id"] = 3;
  objs.push_back(content);
  if (s.placeholders) objs[2]["components"][0]["spawnPlaceholder"] = {"@6"};
  if (s.missions)
    objs.push_back({{"id", 10},
                    {"name", "MissionsController"},
                    {"components", json::array({json{{"type", "MissionsController"}, {"missions", s.missionTable}}})}});
  if (s.garage)
    objs.push_back(json::parse(R"({"id": 11, "name": "HomeGarage", "components": [{"type": "GarageCameraTrigger"}]})"));
  for (auto& o : s.extra) objs.push_back(o);
  return {{"objects", objs}};
}

// One test's world: a scene written to a fresh assets folder whose resources
// are the game's own.
class SpawnWorld {
 public:
  explicit SpawnWorld(const SceneSpec& spec = {}, const std::string& name = "Game") {
    namespace fs = std::filesystem;
    root_ = eng::testing::FreshDir(std::string("car-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(root_ / "scenes");
    std::ofstream(root_ / "scenes" / (name + ".json")) << SpawnScene(spec).dump();
    std::ofstream(root_ / "scenes" / "index.json") << json{{"scenes", {name}}}.dump();
    fs::create_directory_symlink(OFFROAD_SOURCE_DIR "/assets/resources", root_ / "resources");
    fs::copy_file(OFFROAD_SOURCE_DIR "/assets/layers.json", root_ / "layers.json");
    eng::Assets::SetRoot(root_.string());
    if (spec.store) spec.store();
    std::string err;
    eng::World::Get().LoadSceneList(&err);
    loaded = eng::World::Get().LoadSceneNow(name, &err);
    EXPECT_TRUE(loaded) << err;
  }
  ~SpawnWorld() {
    eng::World::Get().Reset();
    std::filesystem::remove_all(root_);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) eng::World::Get().Step();
  }
  bool loaded = false;

 private:
  eng::testing::ScopedWorld scoped_{eng::InstallPhysics};
  std::filesystem::path root_;
};

// The player's car spawned past the tutorial with fuel in the tank, left
// `settle` frames to come to rest; `store` writes more keys before the load.
struct SpawnedCar {
  explicit SpawnedCar(std::function<void()> store = {}, int settle = 20) {
    SceneSpec spec;
    spec.store = [store] {
      keys::TutorialPassed.Set();
      keys::FuelLevel.Set(30);
      if (store) store();
    };
    world = std::make_unique<SpawnWorld>(spec);
    SpawnCar::obj->SpawnCarAtPosition();
    world->Frames(settle);
    vc = SpawnCar::obj->vc;
  }
  WheelController* Wheel(int axle, bool left) const {
    return left ? vc->axles[size_t(axle)].leftWheel.wheelController : vc->axles[size_t(axle)].rightWheel.wheelController;
  }
  std::unique_ptr<SpawnWorld> world;
  VehicleController* vc = nullptr;
};

}  // namespace offroad::testing
