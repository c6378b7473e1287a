// The vehicle simulation on a bumpy height grid: simulated seconds per wall
// second for 1, 10 and 100 cars, scan grid against one ray per wheel, and, as
// the cost reference, Bullet's own raycast vehicle with the same mass and
// wheel layout. Heap allocations per frame after warm-up are counted with a
// replaced operator new, for the vehicle and wheel steps apart from the rest.
#include <benchmark/benchmark.h>

// The replaced operator new and delete pair malloc with free; GCC cannot see
// that through its inlining and warns on every container in the file.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <nlohmann/json.hpp>

#include "platform/core/statics.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/math/random.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/wheel_controller.h"

#if __has_include(<btBulletDynamicsCommon.h>)
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <btBulletDynamicsCommon.h>
#define OFFROAD_BULLET_REFERENCE 1
#endif

// ---------------------------------------------------------------- allocation counter

namespace {
std::atomic<long long> g_allocs{0};
std::atomic<bool> g_counting{false};
}  // namespace

// Replaced allocation functions pair malloc with free; GCC cannot see that
// new and delete here are one pair.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  if (g_counting.load(std::memory_order_relaxed)) g_allocs.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, std::align_val_t a) {
  if (g_counting.load(std::memory_order_relaxed)) g_allocs.fetch_add(1, std::memory_order_relaxed);
  std::size_t al = std::size_t(a);
  if (void* p = std::aligned_alloc(al, (n + al - 1) / al * al)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) { return operator new(n, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

using nlohmann::json;
using offroad::VehicleController;
using offroad::WheelController;

constexpr float kDt = 0.017f;
constexpr float kTerrain = 1200;  // side of the height grid, m
constexpr float kAmplitude = 0.1f, kWavelength = 8;

struct Counter {
  long long start;
  Counter() : start(g_allocs.load()) { g_counting = true; }
  long long Stop() {
    g_counting = false;
    return g_allocs.load() - start;
  }
};

// N cars of the game's template on the bumps, 12 m apart, one of them the
// ground detection's player.
class Fleet {
 public:
  Fleet(int n, bool singleRay) {
    eng::ResetAllStatics();
    eng::World::Get().Reset();
    eng::World::Get().lockstep = true;
    eng::Time::fixedDeltaTime = kDt;
    eng::Random::InitState(1);
    root_ = std::filesystem::temp_directory_path() / ("offroad-vehicle-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root_ / "scenes");
    std::filesystem::path assets = std::filesystem::path(__FILE__).parent_path().parent_path() / "assets";
    std::filesystem::remove_all(root_ / "resources");
    std::filesystem::create_directory_symlink(assets / "resources", root_ / "resources");
    std::filesystem::copy_file(assets / "layers.json", root_ / "layers.json",
                               std::filesystem::copy_options::overwrite_existing);

    json objs = json::array();
    objs.push_back({{"id", 1}, {"name", "Bumps"}, {"tag", "Gravel"},
                    {"transform", {{"position", {-kTerrain / 2, 0, -kTerrain / 2}}}},
                    {"components", {{{"type", "TerrainCollider"}, {"width", kTerrain}, {"depth", kTerrain},
                                     {"resolution", 601}, {"generator", "Sine"}, {"amplitude", kAmplitude},
                                     {"wavelength", kWavelength}}}}});
    json entities = json::array();
    for (const char* t : {"Tarmac", "Gravel", "Grass", "Sand", "Snow", "Ice", "Default"})
      entities.push_back({{"name", t}, {"tags", {t}}});
    objs.push_back({{"id", 2}, {"name", "GroundDetection"},
                    {"components", {{{"type", "GroundDetection"}, {"vc", "@100"}, {"groundEntities", entities}}}}});
    int side = int(std::ceil(std::sqrt(double(n))));
    for (int i = 0; i < n; ++i) {
      json car = {{"id", 100 + i},
                  {"name", "Car" + std::to_string(i)},
                  {"template", "Vehicles/OffRoader"},
                  {"transform", {{"position", {(i % side - side / 2) * 12.0, 0.75, (i / side - side / 2) * 12.0}}}}};
      if (singleRay) {
        json ov = json::array();
        for (const char* w : {"WC_FrontLeft", "WC_FrontRight", "WC_RearLeft", "WC_RearRight"})
          ov.push_back({{"path", w}, {"component", "WheelController"}, {"fields", {{"singleRay", true}}}});
        car["overrides"] = ov;
      }
      objs.push_back(car);
    }
    std::ofstream(root_ / "scenes" / "Bench.json") << json{{"objects", objs}}.dump();
    eng::Assets::SetRoot(root_.string());
    std::string err;
    if (!eng::World::Get().LoadSceneNow("Bench", &err)) {
      std::fprintf(stderr, "vehicle_bench: %s\n", err.c_str());
      std::abort();
    }
    cars = eng::FindObjectsOfType<VehicleController>();
    wheels = eng::FindObjectsOfType<WheelController>();
  }
  ~Fleet() {
    eng::World::Get().Reset();
    eng::ResetAllStatics();
    std::filesystem::remove_all(root_);
  }

  // Full throttle with a slow weave, braking to a stop every 12 s.
  void Drive() {
    float t = float(frame_) * kDt;
    float phase = std::fmod(t, 12.0f);
    for (size_t i = 0; i < cars.size(); ++i) {
      VehicleController* c = cars[i];
      c->input.SetVertical(phase < 9 ? 0.8f : -1.0f);
      c->input.SetHorizontal(0.5f * std::sin(0.7f * t + float(i)));
    }
  }
  void Frame() {
    Drive();
    eng::World::Get().Step();
    ++frame_;
  }

  std::vector<VehicleController*> cars;
  std::vector<WheelController*> wheels;

 private:
  std::filesystem::path root_;
  long long frame_ = 0;
};

void BM_Vehicles(benchmark::State& state) {
  const int n = int(state.range(0));
  const bool single = state.range(1) != 0;
  Fleet fleet(n, single);
  for (int i = 0; i < 120; ++i) fleet.Frame();  // settle and warm up
  long long frames = 0;
  for (auto _ : state) {
    fleet.Frame();
    ++frames;
  }
  state.counters["sim_s_per_s"] = benchmark::Counter(double(frames) * kDt, benchmark::Counter::kIsRate);
  state.counters["cars"] = n;
  state.SetLabel(single ? "single ray" : "grid 8x3");
}
BENCHMARK(BM_Vehicles)->ArgsProduct({{1, 10, 100}, {0, 1}})->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Allocations per frame after warm-up, split into the wheel step (every wheel
// controller's physics step), the vehicle step (every car's frame), and the
// whole frame (platform, physics world and all).
void BM_AllocationsPerFrame(benchmark::State& state) {
  const bool single = state.range(0) != 0;
  Fleet fleet(10, single);
  for (int i = 0; i < 300; ++i) fleet.Frame();
  long long wheelAllocs = 0, vehicleAllocs = 0, frameAllocs = 0, frames = 0;
  for (auto _ : state) {
    fleet.Drive();
    {
      Counter c;
      for (WheelController* w : fleet.wheels) w->FixedUpdate();
      wheelAllocs += c.Stop();
    }
    {
      Counter c;
      for (VehicleController* v : fleet.cars) v->Update();
      vehicleAllocs += c.Stop();
    }
    {
      Counter c;
      fleet.Frame();
      frameAllocs += c.Stop();
    }
    ++frames;
  }
  state.counters["wheel_step_allocs_per_frame"] = double(wheelAllocs) / double(frames);
  state.counters["vehicle_step_allocs_per_frame"] = double(vehicleAllocs) / double(frames);
  state.counters["whole_frame_allocs_per_frame"] = double(frameAllocs) / double(frames);
  state.SetLabel(single ? "10 cars, single ray" : "10 cars, grid 8x3");
}
BENCHMARK(BM_AllocationsPerFrame)->Arg(0)->Arg(1)->Iterations(600);

#ifdef OFFROAD_BULLET_REFERENCE
// Bullet's raycast vehicle: a 1500 kg box chassis on four wheels of 0.4 m at
// +-0.85 m, +-1.4 m, 0.3 m of travel, the same height grid.
class BulletFleet {
 public:
  explicit BulletFleet(int n) {
    const int res = 601;
    heights_.resize(size_t(res) * res);
    const float step = kTerrain / float(res - 1);
    for (int z = 0; z < res; ++z)
      for (int x = 0; x < res; ++x)
        heights_[size_t(z) * res + x] = kAmplitude * std::sin(2 * float(M_PI) * x * step / kWavelength) *
                                        std::sin(2 * float(M_PI) * z * step / kWavelength);
    terrain_ = std::make_unique<btHeightfieldTerrainShape>(res, res, heights_.data(), 1.0f, -kAmplitude, kAmplitude, 1,
                                                           PHY_FLOAT, false);
    terrain_->setLocalScaling(btVector3(step, 1, step));
    world_ = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher_, &broadphase_, &solver_, &config_);
    world_->setGravity(btVector3(0, -9.81f, 0));
    ground_ = std::make_unique<btCollisionObject>();
    ground_->setCollisionShape(terrain_.get());
    world_->addCollisionObject(ground_.get());
    chassisShape_ = std::make_unique<btBoxShape>(btVector3(0.9f, 0.45f, 2.15f));
    compound_ = std::make_unique<btCompoundShape>();
    btTransform local;
    local.setIdentity();
    local.setOrigin(btVector3(0, 0.75f, 0));  // centre of mass below the body
    compound_->addChildShape(local, chassisShape_.get());
    raycaster_ = std::make_unique<btDefaultVehicleRaycaster>(world_.get());
    int side = int(std::ceil(std::sqrt(double(n))));
    for (int i = 0; i < n; ++i) {
      btVector3 inertia;
      compound_->calculateLocalInertia(1500, inertia);
      btTransform start;
      start.setIdentity();
      start.setOrigin(btVector3((i % side - side / 2) * 12.0f, 0.75f, (i / side - side / 2) * 12.0f));
      auto motion = std::make_unique<btDefaultMotionState>(start);
      btRigidBody::btRigidBodyConstructionInfo info(1500, motion.get(), compound_.get(), inertia);
      auto body = std::make_unique<btRigidBody>(info);
      body->setActivationState(DISABLE_DEACTIVATION);
      world_->addRigidBody(body.get());
      btRaycastVehicle::btVehicleTuning tuning;
      tuning.m_suspensionStiffness = 22000.0f / 0.3f / 375.0f;
      tuning.m_suspensionCompression = 2.3f;
      tuning.m_suspensionDamping = 3.3f;
      tuning.m_maxSuspensionTravelCm = 30;
      tuning.m_frictionSlip = 1.2f;
      auto vehicle = std::make_unique<btRaycastVehicle>(tuning, body.get(), raycaster_.get());
      vehicle->setCoordinateSystem(0, 1, 2);
      for (int k = 0; k < 4; ++k) {
        btVector3 at((k % 2 ? 0.85f : -0.85f), 0.0f, (k < 2 ? 1.4f : -1.4f));
        vehicle->addWheel(at, btVector3(0, -1, 0), btVector3(-1, 0, 0), 0.3f, 0.4f, tuning, k < 2);
      }
      world_->addAction(vehicle.get());
      motions_.push_back(std::move(motion));
      bodies_.push_back(std::move(body));
      vehicles_.push_back(std::move(vehicle));
    }
  }
  ~BulletFleet() {
    for (auto& v : vehicles_) world_->removeAction(v.get());
    for (auto& b : bodies_) world_->removeRigidBody(b.get());
    world_->removeCollisionObject(ground_.get());
  }
  void Frame() {
    float t = float(frame_) * kDt;
    float phase = std::fmod(t, 12.0f);
    for (size_t i = 0; i < vehicles_.size(); ++i) {
      btRaycastVehicle& v = *vehicles_[i];
      for (int k = 0; k < 4; ++k) {
        v.applyEngineForce(phase < 9 ? 1500.0f : 0.0f, k);
        v.setBrake(phase < 9 ? 0.0f : 400.0f, k);
      }
      float steer = 0.3f * std::sin(0.7f * t + float(i));
      v.setSteeringValue(steer, 0);
      v.setSteeringValue(steer, 1);
    }
    world_->stepSimulation(kDt, 0);
    ++frame_;
  }

 private:
  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_{&config_};
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  std::vector<float> heights_;
  std::unique_ptr<btHeightfieldTerrainShape> terrain_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  std::unique_ptr<btCollisionObject> ground_;
  std::unique_ptr<btBoxShape> chassisShape_;
  std::unique_ptr<btCompoundShape> compound_;
  std::unique_ptr<btDefaultVehicleRaycaster> raycaster_;
  std::vector<std::unique_ptr<btDefaultMotionState>> motions_;
  std::vector<std::unique_ptr<btRigidBody>> bodies_;
  std::vector<std::unique_ptr<btRaycastVehicle>> vehicles_;
  long long frame_ = 0;
};

void BM_BulletRaycastVehicle(benchmark::State& state) {
  const int n = int(state.range(0));
  BulletFleet fleet(n);
  for (int i = 0; i < 120; ++i) fleet.Frame();
  long long frames = 0, allocs = 0;
  for (auto _ : state) {
    Counter c;
    fleet.Frame();
    allocs += c.Stop();
    ++frames;
  }
  state.counters["sim_s_per_s"] = benchmark::Counter(double(frames) * kDt, benchmark::Counter::kIsRate);
  state.counters["bullet_allocs_per_frame"] = double(allocs) / double(frames);
  state.counters["cars"] = n;
}
BENCHMARK(BM_BulletRaycastVehicle)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->MinTime(2.0);
#endif

}  // namespace

BENCHMARK_MAIN();
