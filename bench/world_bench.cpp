// The open world: loading the game scene with it, one physics step with every
// prop in place, and one headless frame with the player's car driving on it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "bench_smoke.h"
#include "platform/core/gameobject.h"
#include "platform/core/statics.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/install.h"
#include "platform/physics/physics.h"
#include "vehicle/vehicle_controller.h"
#include "platform/core/resources.h"
#include "platform/traffic/traffic_system.h"
#include "world/runner_hooks.h"
#include "world/traffic_component.h"
#include "world/world_terrain.h"
#include "vehicle/wheel_ray_pass.h"

namespace {

// Puts the process back to a blank state, then loads the named scene, so each benchmark starts the
// same whatever ran before it. The driving install comes after the resets and before the scene,
// whose cars need their physics from the start. On failure the benchmark is marked as skipped with
// the loader's message and false comes back, upon which the caller must return at once.
bool Load(benchmark::State& state, const char* scene) {
  eng::ResetAllStatics();
  eng::World::Get().Reset();
  offroad::InstallDriving();
  eng::Assets::SetRoot(OFFROAD_BENCH_ASSETS);
  std::string error;
  if (!eng::World::Get().LoadSceneList(&error) || !eng::World::Get().LoadSceneNow(scene, &error)) {
    state.SkipWithError(error.c_str());
    return false;
  }
  return true;
}

// Clears in the opposite order to Load: the world first, then the statics.
void Unload() {
  eng::World::Get().Reset();
  eng::ResetAllStatics();
}

// Times the whole of Load, resets and driving install included, along with the collider count and
// the terrain check.
void BM_LoadGameSceneWithWorld(benchmark::State& state) {
  eng::Log::SetMinLevel(eng::LogLevel::Error);
  size_t colliders = 0;
  for (auto _ : state) {
    if (!Load(state, "Game")) return;
    // Overwritten on every pass, so the counter reports the last load and not a sum.
    colliders = eng::FindObjectsOfType<eng::Collider>().size();
    if (!offroad::WorldTerrain::obj || !offroad::WorldTerrain::obj->loaded()) {
      state.SkipWithError("the world did not load");
      return;
    }
    // Teardown is kept off the clock; the next pass then loads into an empty world.
    state.PauseTiming();
    Unload();
    state.ResumeTiming();
  }
  state.counters["colliders"] = double(colliders);
}
// The iteration count is fixed, since one pass is a full scene load and the library's own search
// for a count would repeat it many times.
BENCHMARK(BM_LoadGameSceneWithWorld)->Unit(benchmark::kMillisecond)->Iterations(bench_smoke::Count(5, 1));

void BM_PhysicsStepWithAllProps(benchmark::State& state) {
  eng::Log::SetMinLevel(eng::LogLevel::Error);
  if (!Load(state, "Game")) return;
  eng::World& w = eng::World::Get();
  // Ten frames, a sixth of a second of game time, run before anything is measured.
  for (int i = 0; i < 10; ++i) w.Step(1.0 / 60.0);
  // A ray onto a tree proves the props are in the physics world.
  eng::GameObject* trees = nullptr;
  // Keeps the last tree found; which one it is does not matter.
  for (auto* go : eng::GameObject::FindGameObjectsWithTag("Tree")) trees = go;
  eng::RaycastHit hit;
  // The ray starts 3 up and 5 behind the tree along z and runs 10 forward, so it covers z-5 to z+5
  // around the trunk's position. The hit must carry the tag too, or a prop standing in front would
  // pass for the tree.
  if (!trees || !eng::Physics::Raycast(trees->transform()->position() + eng::Vector3(0, 3, -5), eng::Vector3(0, 0, 1), hit, 10) ||
      hit.collider->gameObject()->tag != "Tree") {
    state.SkipWithError("no tree in the physics world");
    return;
  }
  // Physics is called directly, not through World::Step, so the rest of the frame stays out of the
  // figure.
  for (auto _ : state) eng::Physics::Simulate(0.02f);
  state.counters["colliders"] = double(eng::FindObjectsOfType<eng::Collider>().size());
  state.counters["shared_shapes"] = double(eng::Physics::SharedShapeCount());
  Unload();
}
BENCHMARK(BM_PhysicsStepWithAllProps)->Unit(benchmark::kMicrosecond);

void BM_FrameDrivingOnTheWorld(benchmark::State& state) {
  eng::Log::SetMinLevel(eng::LogLevel::Error);
  if (!Load(state, "OpenWorld")) return;
  eng::World& w = eng::World::Get();
  eng::InputFeed::SetKey("up", true);
  // 240 frames of 1/60 s give the car four seconds under throttle to get up to speed before the
  // timing starts.
  for (int i = 0; i < 240; ++i) w.Step(1.0 / 60.0);
  offroad::PlayerCarPose pose;
  // Speed is in metres per second, as the 3.6 factor below shows, so the limit of 3 is 10.8 km/h.
  if (!offroad::ReadPlayerCarPose(pose) || pose.speed < 3) {
    state.SkipWithError("the car is not driving");
    return;
  }
  int frames = 0;
  for (auto _ : state) {
    w.Step(1.0 / 60.0);
    // Back to the start before the road ends, so every frame drives.
    if (++frames % 600 == 0) {
      std::string error;
      offroad::TeleportPlayerCar(0, -40, error);
    }
  }
  offroad::ReadPlayerCarPose(pose);
  state.counters["speed_kmh"] = pose.speed * 3.6;
  eng::InputFeed::SetKey("up", false);
  Unload();
}
BENCHMARK(BM_FrameDrivingOnTheWorld)->Unit(benchmark::kMicrosecond);

// One frame of the open world with 30 traffic cars driving round the
// player's car, which stands.
void BM_FrameWithThirtyTrafficCars(benchmark::State& state) {
  eng::Log::SetMinLevel(eng::LogLevel::Error);
  if (!Load(state, "OpenWorld")) return;
  eng::World& w = eng::World::Get();
  auto* car = eng::FindObjectOfType<offroad::VehicleController>();
  auto* traffic = eng::GameObject::Create("Traffic")->AddComponent<offroad::TrafficComponent>();
  // The count and the pool are set before the first step, so the traffic system never runs a frame
  // without them.
  traffic->nrOfVehicles = 30;
  traffic->vehiclePool = {eng::Resources::Load<eng::Prefab>("Traffic/TrafficSedan"),
                          eng::Resources::Load<eng::Prefab>("Traffic/TrafficVan")};
  if (!car || !traffic->vehiclePool[0]) {
    state.SkipWithError("no car or no traffic templates");
    return;
  }
  offroad::RetargetTraffic(car->transform(), 0);
  // Stops as soon as 30 cars are active, and gives up after 600 frames (ten seconds), leaving the
  // check below to report it.
  for (int i = 0; i < 600 && traffic->system().activeCount() < 30; ++i) w.Step(1.0 / 60.0);
  // One more second lets the cars spawned last settle before their heights are checked.
  for (int i = 0; i < 60; ++i) w.Step(1.0 / 60.0);
  // Every car drives on the ground along a road.
  const auto& sys = traffic->system();
  int onGround = 0;
  for (const auto& c : sys.cars()) {
    // The list can hold slots that are not in use; they count neither for nor against.
    if (!c.active || !c.go) continue;
    const eng::Vector3 p = c.go->transform()->position();
    // Adds one for a car within 1.5 of the terrain height under it: over ground at 12, a car at
    // 13.4 counts and one at 13.6 does not.
    onGround += std::fabs(p.y - offroad::WorldTerrain::obj->HeightAt(p.x, p.z)) < 1.5f;
  }
  // With 30 cars asked for, a single one missing or off the ground skips the benchmark.
  if (sys.activeCount() < 30 || onGround < 30) {
    state.SkipWithError("the traffic did not fill up on the roads");
    return;
  }
  for (auto _ : state) w.Step(1.0 / 60.0);
  state.counters["traffic_cars"] = double(sys.activeCount());
  Unload();
}
BENCHMARK(BM_FrameWithThirtyTrafficCars)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
