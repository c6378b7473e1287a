#pragma once
// A small mission table built in code: missions with start points,
// checkpoints and destinations as plain objects, a wallet, a catalogue with
// one car, and a stand-in player car whose speed a test sets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "missions/boxes_controller.h"
#include "platform/anim/animator.h"
#include "missions/mission_points.h"
#include "missions/mission_start_point.h"
#include "missions/mission_check_point.h"
#include "missions/mission_destination.h"
#include "missions/missions_controller.h"
#include "platform/core/gameobject.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/store/player_prefs.h"
#include "platform/physics/install.h"
#include "platform/testing/make_component.h"
#include "platform/testing/scoped_world.h"
#include "player_car/spawn_car.h"
#include "shell/coins_controller.h"
#include "shell/content_manager.h"
#include "shell/gems_controller.h"
#include "shell/core/keys.h"
#include "shell/main_game_manager.h"
#include "shell/player_level_controller.h"
#include "vehicle/vehicle_controller.h"

namespace offroad::testing {

struct MissionSpec {
  Employer employer = Employer::Office;
  int checkPoints = 0;
  bool startPoint = true;
  bool destination = true;
  int coins = 100, gems = 1, xp = 10;
  int chain = 0;
  int boxes = 0;
  int boxesCheckPoint = 0;
  bool presents = false;
  int toyId = 0;
};

class MissionsWorld {
 public:
  eng::testing::ScopedWorld world{eng::InstallPhysics};
  MissionsController* mc = nullptr;
  MainGameManager* mgr = nullptr;
  eng::GameObject* car = nullptr;
  VehicleController* vc = nullptr;
  eng::BoxCollider* carCollider = nullptr;
  eng::BoxCollider* carCollider2 = nullptr;

  explicit MissionsWorld(const std::vector<MissionSpec>& specs, int trunk = 2) {
    eng::PlayerPrefs::DeleteAll();
    auto* content = Add<ContentManager>("ContentManager", [&](ContentManager& c) {
      Cars car0;
      car0.numberOfBoxes = trunk;
      c.cars.push_back(car0);
    });
    (void)content;
    mgr = Add<MainGameManager>("MainGameManager");
    Add<CoinsController>("Coins");
    Add<GemsController>("Gems");
    Add<PlayerLevelController>("Levels", [](PlayerLevelController& p) {
      p.xpForLevelUp = {100000, 200000};
      p.coinsReward = {0, 0};
      p.gemsReward = {0, 0};
    });
    // The player's car: never woken, so no physics is needed; tests set its speed.
    car = eng::GameObject::Create("PlayerCar");
    car->SetActive(false);
    car->tag = "Vehicle";
    vc = car->AddComponent<VehicleController>();
    carCollider = car->AddComponent<eng::BoxCollider>();
    carCollider2 = car->AddComponent<eng::BoxCollider>();
    Add<SpawnCar>("SpawnCar", [&](SpawnCar& s) { s.createdCar = car; });

    mc = Add<MissionsController>("Missions", [&](MissionsController& m) {
      for (size_t i = 0; i < specs.size(); ++i) m.missions.push_back(Build(int(i), specs[i]));
    });
    world.Frames(1);  // the wallet's controllers take their singletons in Start
  }

  template <class T>
  T* Add(const char* name, std::function<void(T&)> setup = {}) {
    return eng::testing::Make<T>(name, std::move(setup));
  }

  Mission Build(int id, const MissionSpec& s) {
    Mission m;
    m.employer = s.employer;
    m.missionTitle = "mission" + std::to_string(id) + "_title";
    m.missionDescription = "mission" + std::to_string(id) + "_description";
    m.coinsReward = s.coins;
    m.gemsReward = s.gems;
    m.xpReward = s.xp;
    m.missionToActivate = s.chain;
    m.numberOfBoxes = s.boxes;
    m.numberOfBoxesCheckPoint = s.boxesCheckPoint;
    m.collectibleMission = s.presents;
    m.toyId = s.toyId;
    const std::string base = "M" + std::to_string(id);
    if (s.startPoint) m.startPoint = Point<MissionStartPoint>(base + "Start");
    for (int i = 0; i < s.checkPoints; ++i) m.checkPoints.push_back(Point<MissionCheckPoint>(base + "Check" + std::to_string(i)));
    if (s.destination) m.destinationPoint = Point<MissionDestination>(base + "Destination");
    return m;
  }

  // A point object, inactive as a scene holds it until the engine shows it.
  template <class T>
  eng::GameObject* Point(const std::string& name) {
    eng::GameObject* go = eng::GameObject::Create(name);
    go->SetActive(false);
    go->AddComponent<T>();
    eng::GameObject::Create("MapIndicator", go->transform());
    return go;
  }

  Mission& M(int id) { return mc->missions[size_t(id)]; }
  bool Shown(const eng::Ref<eng::GameObject>& o) const { return o && o->activeSelf(); }
  bool StartShown(int id) { return Shown(M(id).startPoint); }
  bool CheckShown(int id, int i) { return Shown(M(id).checkPoints[size_t(i)]); }
  bool DestinationShown(int id) { return Shown(M(id).destinationPoint); }
  std::vector<int> Offered() {
    std::vector<int> out;
    for (size_t i = 0; i < mc->missions.size(); ++i)
      if (mc->missions[i].onMap) out.push_back(int(i));
    return out;
  }

  // The car stops (or crawls) inside a point for one frame.
  template <class T>
  void DriveInto(eng::GameObject* point, float speed, int frames = 1) {
    vc->forwardVelocity = speed;
    point->GetComponent<T>()->OnTriggerEnter(carCollider);
    world.Frames(frames);
  }
};

// Table rows with the roles the engine gives ids: enough rows for every id
// the engine tests, ordinary Office missions where a test does not care.
inline std::vector<MissionSpec> Rows(int n) { return std::vector<MissionSpec>(size_t(n)); }

}  // namespace offroad::testing
