// Traffic: the simulation's spawning and removal around its focus, distance
// keeping, stops, lights and switched-off areas, and the game's adapter.
#include <gtest/gtest.h>

#include "platform/core/gameobject.h"
#include "platform/core/resources.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "platform/physics/install.h"
#include "platform/physics/rigidbody.h"
#include "platform/testing/scoped_world.h"
#include "platform/traffic/traffic_system.h"
#include "world/disable_area_waypoints.h"
#include "world/traffic_component.h"

namespace offroad {
namespace {

using eng::GameObject;
using eng::TrafficSystem;
using eng::Vector3;

// Steps a small traffic simulation by hand on one straight road and checks where its cars are, how
// fast they go and what holds them. The first tests use TrafficSystem directly: lanes are set,
// Initialize gives it a focus, a car count and a prefab pool, and Run advances it until cars
// exist, which are then moved to chosen places on the lane. The last two go through the game's
// TrafficComponent and the area trigger, where the world's own frames do the work. Each
// TrafficSystem is local to its test body, so it is gone before the world it drives.
class TrafficTest : public ::testing::Test {
 protected:
  // Pool loads its prefab by resource path, so the root has to be set before any test calls it.
  void SetUp() override { eng::Assets::SetRoot(std::string(OFFROAD_SOURCE_DIR) + "/assets"); }
  // A straight road 1 km along z through the origin.
  static std::vector<eng::TrafficLane> Road() {
    // 101 points, one every 10 m.
    std::vector<Vector3> pts;
    for (int z = -500; z <= 500; z += 10) pts.push_back({0, 0, float(z)});
    return TrafficSystem::LanesFromRoads({pts}, {8}, {12});
  }
  std::vector<std::shared_ptr<eng::Prefab>> Pool() { return {eng::Resources::Load<eng::Prefab>("Traffic/TrafficSedan")}; }
  GameObject* Focus(float z) {
    GameObject* f = GameObject::Create("Focus");
    f->transform()->SetPosition({0, 0, z});
    return f;
  }
  // Each round is 0.05 s of traffic followed by one world frame, so 200 steps are 10 s of driving.
  void Run(TrafficSystem& t, int steps) {
    for (int i = 0; i < steps; ++i) {
      t.Step(0.05f);
      sw.Frames(1);
    }
  }
  eng::testing::ScopedWorld sw{eng::InstallPhysics};
};

TEST_F(TrafficTest, CarsAppearBetweenTheAddAndRemoveDistancesAndGoBeyondIt) {
  TrafficSystem t;
  t.SetLanes(Road());
  ASSERT_EQ(t.lanes().size(), 2u);
  // 2 is a quarter of the 8 given to LanesFromRoads: the middle of the right half of the road.
  EXPECT_NEAR(t.lanes()[0].points[0].x, 2, 1e-4) << "keeping right of the centre line";
  GameObject* focus = Focus(0);
  t.Initialize(focus->transform(), 4, Pool(), {});
  // Cars do not all appear in the first step, so it runs until the count is reached, with 40 steps
  // as the limit.
  for (int i = 0; i < 40 && t.activeCount() < 4; ++i) Run(t, 1);
  EXPECT_EQ(t.activeCount(), 4);
  for (const auto& c : t.cars()) {
    // The focus is at the origin and the road runs along z, so |z| is the distance, apart from the
    // 2 m to the side.
    const float d = std::fabs(t.PositionOf(c).z);
    EXPECT_GE(d, 99.0f);
    EXPECT_LE(d, 150.0f);
    EXPECT_EQ(c.go->tag, "Traffic");
  }
  // The focus moves 400 m away: every car beyond 150 m goes back to the pool.
  focus->transform()->SetPosition({0, 0, 400});
  Run(t, 1);
  // All four cars were within 150 m of the origin, at least 250 m from the new focus, so one step
  // must take them all away. Entries stay in cars() while inactive, hence the check on active.
  for (const auto& c : t.cars())
    if (c.active) EXPECT_LE(std::fabs(t.PositionOf(c).z - 400), 150.0f);
  // Lowering the count also removes cars already driving, at the next step.
  t.SetDensity(0);
  Run(t, 1);
  EXPECT_EQ(t.activeCount(), 0);
}

TEST_F(TrafficTest, AFollowerKeepsItsGapAndEveryCarStopsForAnObstacle) {
  TrafficSystem t;
  t.SetLanes(Road());
  GameObject* focus = Focus(0);
  t.Initialize(focus->transform(), 2, Pool(), {});
  for (int i = 0; i < 60 && t.activeCount() < 2; ++i) Run(t, 1);
  ASSERT_EQ(t.activeCount(), 2);
  // Put both on lane 0, 12 m apart; the leader is held by an obstacle.
  auto& cars = const_cast<std::vector<TrafficSystem::Car>&>(t.cars());
  cars[0].lane = cars[1].lane = 0;
  // s is measured from the lane's start at z = -500, so the leader stands at z = -100 and the
  // follower at z = -112.
  cars[0].s = 400;
  cars[1].s = 388;
  eng::GameObject* leader = cars[0].go.get();
  // Answers yes only when the leader asks. The follower never sees the obstacle, so it can only
  // stop because of the car in front.
  t.obstacleAhead = [leader](const Vector3&, const Vector3&, float, GameObject* self) { return self == leader; };
  Run(t, 200);
  EXPECT_LT(cars[0].speed, 0.01f);
  EXPECT_TRUE(cars[0].blocked);
  // The gap starts at 12 m and may shrink to 8, with half a metre allowed for braking.
  EXPECT_GE(cars[0].s - cars[1].s, 8.0f - 0.5f) << "the follower keeps its gap";
  EXPECT_LT(cars[1].speed, 0.1f);
  t.obstacleAhead = nullptr;
  Run(t, 40);
  EXPECT_GT(cars[0].speed, 3.0f) << "free to go";
}

TEST_F(TrafficTest, LightsCycleGreenYellowRedAndNoTimesMeanNoLights) {
  TrafficSystem t;
  t.SetLanes(Road());
  // No times have been given yet, and without times every light is green.
  EXPECT_EQ(t.LightAt(0), eng::TrafficLight::Green);
  eng::TrafficSettings s;
  // Green and yellow make a phase of 5 s, and the two groups take turns, so the whole cycle lasts
  // 10 s.
  s.greenLightTime = 4;
  s.yellowLightTime = 1;
  // No focus, no cars and no pool: only the light clock runs.
  t.Initialize(nullptr, 0, {}, s);
  struct Case {
    float at;
    eng::TrafficLight even, odd;
  } cases[] = {{0.5f, eng::TrafficLight::Green, eng::TrafficLight::Red},
               {4.5f, eng::TrafficLight::Yellow, eng::TrafficLight::Red},
               {5.5f, eng::TrafficLight::Red, eng::TrafficLight::Green},
               {9.5f, eng::TrafficLight::Red, eng::TrafficLight::Yellow}};
  float now = 0;
  for (const Case& c : cases) {
    // Step takes the time passed, not the time of day, so the steps are 0.5, 4, 1 and 4 s.
    t.Step(c.at - now);
    now = c.at;
    EXPECT_EQ(t.LightAt(0), c.even) << c.at;
    // Indices 0 and 2 belong to opposite groups: while one is green or yellow the other is red. At
    // 5.5 s the second phase is half a second old, so they have swapped.
    EXPECT_EQ(t.LightAt(2), c.odd) << c.at;
  }
}

TEST_F(TrafficTest, ASwitchedOffAreaHoldsCarsOutsideItAndGetsNoNewOnes) {
  TrafficSystem t;
  t.SetLanes(Road());
  GameObject* focus = Focus(0);
  t.Initialize(focus->transform(), 1, Pool(), {});
  for (int i = 0; i < 60 && t.activeCount() < 1; ++i) Run(t, 1);
  ASSERT_EQ(t.activeCount(), 1);
  auto& car = const_cast<TrafficSystem::Car&>(t.cars()[0]);
  car.lane = 0;
  car.s = 380;  // z = -120, driving north
  // Centred on lane 0, the area begins at z = -110, ten metres ahead of the car.
  t.DisableArea({2, 0, -100}, 10);
  Run(t, 200);
  EXPECT_LT(t.PositionOf(car).z, -110.0f + 0.5f) << "held before the area";
  EXPECT_TRUE(car.blocked);
  // Given the same centre and radius as when it was switched off.
  t.EnableArea({2, 0, -100}, 10);
  Run(t, 100);
  EXPECT_GT(t.PositionOf(car).z, -100.0f);
}

TEST_F(TrafficTest, ASecondRetargetOnlyMovesTheFocus) {
  GameObject* host = GameObject::Create("Traffic");
  auto* tc = host->AddComponent<TrafficComponent>();
  // Filled in before the first retarget, which initialises the component from these fields.
  tc->nrOfVehicles = 3;
  tc->vehiclePool = Pool();
  GameObject* a = Focus(0);
  GameObject* b = Focus(50);
  // A count of 0 leaves the component's own number, 3, in force. The second call asks for 10, but
  // the component is already initialised, so only its focus changes.
  RetargetTraffic(a->transform(), 0);
  EXPECT_TRUE(tc->initialised);
  EXPECT_EQ(tc->system().density(), 3);
  RetargetTraffic(b->transform(), 10);
  EXPECT_EQ(tc->system().density(), 3) << "the count stays";
  EXPECT_EQ(tc->system().focus(), b->transform());
  SetTrafficAllowed(false);
  GameObject* host2 = GameObject::Create("Traffic2");
  auto* off = host2->AddComponent<TrafficComponent>();
  // Asks for five cars and gets none while traffic is not allowed.
  off->InitializeTrafficComponent(5);
  EXPECT_EQ(off->system().density(), 0) << "a scripted run keeps traffic off";
  // The switch is global, so it is turned on again for later tests.
  SetTrafficAllowed(true);
}

TEST_F(TrafficTest, AParkedCarInsideKeepsTheWaypointsOffUntilItIsTenMetresAway) {
  GameObject* host = GameObject::Create("Traffic");
  auto* tc = host->AddComponent<TrafficComponent>();
  GameObject* area = GameObject::Create("MissionPoint");
  area->transform()->SetPosition({0, 0, 0});
  auto* box = area->AddComponent<eng::BoxCollider>();
  box->SetIsTrigger(true);
  box->SetSize({10, 4, 10});
  auto* d = area->AddComponent<DisableAreaWaypoints>();
  d->radius = 15;
  GameObject* car = GameObject::Create("TrafficCar");
  // The same tag the simulation gives its own cars.
  car->tag = "Traffic";
  car->transform()->SetPosition({0, 0.5f, -30});
  car->AddComponent<eng::Rigidbody>()->SetIsKinematic(true);
  car->AddComponent<eng::BoxCollider>()->SetSize({2, 1, 4});
  // The car is outside for the first frames, so moving it in afterwards is a real entry into the
  // trigger.
  sw.Frames(2);
  car->transform()->SetPosition({0, 0.5f, 2});
  sw.Frames(3);
  EXPECT_TRUE(d->triggered);
  EXPECT_TRUE(tc->system().InDisabledArea({0, 0, 5}));
  car->transform()->SetPosition({0, 0.5f, 9});  // parked just inside the release distance
  sw.Frames(10);
  // At z = 9 the car's box reaches from 7 to 11 and no longer touches the trigger, which ends at
  // 5. The area stays off all the same, because the release goes by distance and not by the
  // trigger's exit.
  EXPECT_TRUE(tc->system().InDisabledArea({0, 0, 5}));
  car->transform()->SetPosition({0, 0.5f, 11});
  sw.Frames(2);
  EXPECT_FALSE(d->triggered);
  EXPECT_FALSE(tc->system().InDisabledArea({0, 0, 5}));
}

}  // namespace
}  // namespace offroad
