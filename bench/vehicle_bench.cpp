// The vehicle simulation on a bumpy height grid: simulated seconds per wall
// second and wall time per car for 1, 10 and 100 cars, scan grid against one
// ray per wheel, and, as the cost reference, Bullet's own raycast vehicle
// with the same mass and wheel layout on the same grid. Every case runs a
// fixed number of frames after a fixed warm-up, on cars driving parallel
// lanes with the same inputs, and refuses to report a figure unless every
// car kept its wheels on the ground and stayed on the terrain. Heap
// allocations are counted at the C allocator, so Bullet's own count too;
// instructions (the calling thread's, so one worker only) where the kernel
// lets the process count them. The ratio cases take frames of the game's
// cars and of Bullet's in turn, in chunks, so a busy machine weighs on both
// alike, and report the median ratio of the chunks with its spread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "bench_smoke.h"
#include "platform/testing/alloc_counter.h"
#include "platform/core/statics.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/math/random.h"
#include "platform/physics/collider.h"
#include "platform/physics/install.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/wheel_controller.h"
#include "vehicle/wheel_ray_pass.h"

#if __has_include(<btBulletDynamicsCommon.h>)
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <btBulletDynamicsCommon.h>
#define OFFROAD_BULLET_REFERENCE 1
#endif

namespace {

using nlohmann::json;
using offroad::VehicleController;
using offroad::WheelController;

constexpr float kDt = 0.017f;
constexpr float kTerrain = 1200;  // side of the height grid, m, centred on the origin
constexpr int kGridResolution = 601;
constexpr float kAmplitude = 0.1f, kWavelength = 8;
// Lanes a whole number of bump wavelengths apart, on grid points: every lane
// sees the same ground, and cars with the same inputs never meet.
constexpr float kLane = 8;
constexpr float kStartZ = -500;
constexpr float kEdge = kTerrain / 2 - 5;  // a car past this has left the terrain
constexpr int kWarmupFrames = 120;
const int kMeasuredFrames = bench_smoke::Count(600);
constexpr double kMinContactShare = 0.9;
constexpr float kCruise = 8;  // m/s
// The ratio cases: chunks, and frames in all, which at the cruising speed
// stay inside the terrain's length from the start line.
constexpr int kRatioChunks = 9;
constexpr int kMaxRatioFrames = 6000;

// User-space instructions retired by the calling thread, where perf_event is
// allowed (not in every virtual machine or container).
class InstructionCounter {
 public:
  InstructionCounter() {
    perf_event_attr a{};
    a.type = PERF_TYPE_HARDWARE;
    a.size = sizeof a;
    a.config = PERF_COUNT_HW_INSTRUCTIONS;
    a.exclude_kernel = 1;
    a.exclude_hv = 1;
    fd_ = int(syscall(SYS_perf_event_open, &a, 0, -1, -1, 0));
  }
  ~InstructionCounter() {
    if (fd_ >= 0) close(fd_);
  }
  InstructionCounter(const InstructionCounter&) = delete;
  InstructionCounter& operator=(const InstructionCounter&) = delete;
  bool ok() const { return fd_ >= 0; }
  long long Read() const {
    long long v = 0;
    return fd_ >= 0 && read(fd_, &v, sizeof v) == sizeof v ? v : 0;
  }

 private:
  int fd_ = -1;
};

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

float LaneX(int i, int n) { return (float(i) - float(n - 1) / 2) * kLane; }

// The same steering for every car, a slow weave, and a throttle that holds
// a cruising speed: faster, the bumps throw the wheels off the ground more
// than the checks below allow, in the game's car and Bullet's alike.
float Throttle(float speed) {
  return speed < kCruise ? std::min(0.8f, (kCruise - speed) * 0.4f) : speed > kCruise + 2 ? -0.3f : 0.0f;
}
float Steer(long long frame) { return std::sin(0.7f * float(frame) * kDt); }

bool OnTerrain(float x, float y, float z) {
  return std::abs(x) < kEdge && std::abs(z) < kEdge && y > -2 * kAmplitude - 1 && std::isfinite(x + y + z);
}

// Per car: wheel-steps with ground contact, and whether it stayed on the
// terrain. Checked before any figure is reported.
struct Checks {
  std::vector<long long> contacts;
  std::vector<bool> onTerrain;
  long long frames = 0;
  int wheelsPerCar = 4;

  explicit Checks(size_t cars) : contacts(cars, 0), onTerrain(cars, true) {}
  double MinShare() const {
    double m = 1;
    for (long long c : contacts) m = std::min(m, double(c) / double(frames * wheelsPerCar));
    return m;
  }
  double MeanShare() const {
    double sum = 0;
    for (long long c : contacts) sum += double(c) / double(frames * wheelsPerCar);
    return sum / double(contacts.size());
  }
  // Empty when every car passed.
  std::string Failure() const {
    for (size_t i = 0; i < contacts.size(); ++i) {
      if (!onTerrain[i]) return "car " + std::to_string(i) + " left the terrain";
      double share = double(contacts[i]) / double(frames * wheelsPerCar);
      if (share < kMinContactShare)
        return "car " + std::to_string(i) + " had ground contact in only " + std::to_string(share * 100) +
               "% of its wheel-steps";
    }
    return {};
  }
};

// N cars of the game's template on the bumps, one lane each, one of them the
// ground detection's player.
class Fleet {
 public:
  Fleet(int n, bool singleRay) {
    eng::ResetAllStatics();
    eng::World::Get().Reset();
    offroad::InstallDriving();
    eng::World::Get().lockstep = true;
    eng::Time::fixedDeltaTime = kDt;
    eng::Random::InitState(1);
    root_ = std::filesystem::temp_directory_path() / ("offroad-vehicle-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root_ / "scenes");
    const std::filesystem::path assets = OFFROAD_BENCH_ASSETS;
    std::filesystem::remove_all(root_ / "resources");
    std::filesystem::create_directory_symlink(assets / "resources", root_ / "resources");
    std::filesystem::copy_file(assets / "layers.json", root_ / "layers.json",
                               std::filesystem::copy_options::overwrite_existing);

    json objs = json::array();
    objs.push_back({{"id", 1}, {"name", "Bumps"}, {"tag", "Gravel"},
                    {"transform", {{"position", {-kTerrain / 2, 0, -kTerrain / 2}}}},
                    {"components", {{{"type", "TerrainCollider"}, {"width", kTerrain}, {"depth", kTerrain},
                                     {"resolution", kGridResolution}, {"generator", "Sine"},
                                     {"amplitude", kAmplitude}, {"wavelength", kWavelength}}}}});
    json entities = json::array();
    for (const char* t : {"Tarmac", "Gravel", "Grass", "Sand", "Snow", "Ice", "Default"})
      entities.push_back({{"name", t}, {"tags", {t}}});
    objs.push_back({{"id", 2}, {"name", "GroundDetection"},
                    {"components", {{{"type", "GroundDetection"}, {"vc", "@100"}, {"groundEntities", entities}}}}});
    for (int i = 0; i < n; ++i) {
      json car = {{"id", 100 + i},
                  {"name", "Car" + std::to_string(i)},
                  {"template", "Vehicles/OffRoader"},
                  {"transform", {{"position", {LaneX(i, n), 0.75, kStartZ}}}}};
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
    for (VehicleController* c : cars) {
      std::vector<WheelController*> w = c->gameObject()->GetComponentsInChildren<WheelController>();
      if (w.size() != 4) {
        std::fprintf(stderr, "vehicle_bench: a car with %zu wheels\n", w.size());
        std::abort();
      }
      wheels.push_back(std::move(w));
      bodies.push_back(c->gameObject()->GetComponent<eng::Rigidbody>());
    }
  }
  ~Fleet() {
    eng::World::Get().Reset();
    eng::ResetAllStatics();
    std::filesystem::remove_all(root_);
  }

  void Frame() {
    for (size_t i = 0; i < cars.size(); ++i) {
      cars[i]->input.SetVertical(Throttle(glm::length(bodies[i]->velocity())));
      cars[i]->input.SetHorizontal(0.2f * Steer(frame_));
    }
    eng::World::Get().Step();
    ++frame_;
  }
  void Check(Checks& checks) const {
    for (size_t i = 0; i < cars.size(); ++i) {
      for (WheelController* w : wheels[i]) checks.contacts[i] += w->isGrounded() ? 1 : 0;
      auto p = cars[i]->transform()->position();
      if (!OnTerrain(p.x, p.y, p.z)) checks.onTerrain[i] = false;
    }
    ++checks.frames;
  }

  std::vector<VehicleController*> cars;
  std::vector<std::vector<WheelController*>> wheels;
  std::vector<eng::Rigidbody*> bodies;

 private:
  std::filesystem::path root_;
  long long frame_ = 0;
};

// Runs the warm-up and the measured frames, checks the cars, and reports.
template <class F>
void Measure(benchmark::State& state, F& fleet, int cars) {
  for (int i = 0; i < kWarmupFrames; ++i) fleet.Frame();
  Checks checks{static_cast<size_t>(cars)};
  long long allocs = 0, instructions = 0;
  double seconds = 0;
  const InstructionCounter counter;
  for (auto _ : state) {
    alloc_counter::Scope count;
    const long long i0 = counter.Read();
    auto t0 = std::chrono::steady_clock::now();
    fleet.Frame();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    instructions += counter.Read() - i0;
    allocs += count.Stop();
    fleet.Check(checks);
  }
  std::string failure = checks.Failure();
  if (!failure.empty()) {
    state.SkipWithError(failure.c_str());
    return;
  }
  const double frames = double(checks.frames);
  state.counters["cars"] = cars;
  state.counters["sim_s_per_s"] = frames * kDt / seconds;
  state.counters["us_per_car"] = seconds / frames / cars * 1e6;
  state.counters["contact_min_%"] = checks.MinShare() * 100;
  state.counters["contact_mean_%"] = checks.MeanShare() * 100;
  state.counters["allocs_per_frame"] = double(allocs) / frames;
  if (counter.ok() && eng::Physics::QueryWorkers() == 1)
    state.counters["instr_per_car"] = double(instructions) / frames / cars;
}

// workers 0: the default pool (OFFROAD_WORKERS, else every core).
void BM_Vehicles(benchmark::State& state) {
  const int n = int(state.range(0));
  const bool single = state.range(1) != 0;
  eng::Physics::SetQueryWorkers(int(state.range(2)));
  Fleet fleet(n, single);
  Measure(state, fleet, n);
  state.counters["workers"] = eng::Physics::QueryWorkers();
  state.SetLabel(single ? "single ray" : "grid 8x3");
}
BENCHMARK(BM_Vehicles)
    ->ArgNames({"cars", "single", "workers"})
    ->ArgsProduct({{1, 10, 100}, {0, 1}, {1, 0}})
    ->Iterations(kMeasuredFrames)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
// How the grid cars' rays spread over the query workers.
BENCHMARK(BM_Vehicles)
    ->Name("BM_VehiclesWorkerScaling")
    ->ArgNames({"cars", "single", "workers"})
    ->ArgsProduct({{100}, {0}, {2, 4, 8}})
    ->Iterations(kMeasuredFrames)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

#ifdef OFFROAD_BULLET_REFERENCE
// Bullet's raycast vehicle: a 1500 kg box chassis on four wheels of 0.4 m at
// +-0.85 m, +-1.4 m, 0.3 m of travel, on the same height grid as a static
// rigid body (Bullet's vehicle ray caster sees rigid bodies only).
class BulletFleet {
 public:
  static constexpr float kMass = 1500;

  explicit BulletFleet(int n) {
    heights_.resize(size_t(kGridResolution) * kGridResolution);
    const float step = kTerrain / float(kGridResolution - 1);
    for (int z = 0; z < kGridResolution; ++z)
      for (int x = 0; x < kGridResolution; ++x)
        heights_[size_t(z) * kGridResolution + x] = kAmplitude * std::sin(2 * float(M_PI) * x * step / kWavelength) *
                                                    std::sin(2 * float(M_PI) * z * step / kWavelength);
    terrain_ = std::make_unique<btHeightfieldTerrainShape>(kGridResolution, kGridResolution, heights_.data(), 1.0f,
                                                           -kAmplitude, kAmplitude, 1, PHY_FLOAT, false);
    terrain_->setLocalScaling(btVector3(step, 1, step));
    world_ = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher_, &broadphase_, &solver_, &config_);
    world_->setGravity(btVector3(0, -9.81f, 0));
    btRigidBody::btRigidBodyConstructionInfo groundInfo(0, nullptr, terrain_.get());
    ground_ = std::make_unique<btRigidBody>(groundInfo);
    world_->addRigidBody(ground_.get());
    chassisShape_ = std::make_unique<btBoxShape>(btVector3(0.9f, 0.45f, 2.15f));
    compound_ = std::make_unique<btCompoundShape>();
    btTransform local;
    local.setIdentity();
    local.setOrigin(btVector3(0, 0.75f, 0));  // centre of mass below the body
    compound_->addChildShape(local, chassisShape_.get());
    raycaster_ = std::make_unique<btDefaultVehicleRaycaster>(world_.get());
    // Bullet's default cap (6000 N) is below what a wheel of this car carries
    // over a bump; give it the same headroom as the game's springs.
    const float staticWheelLoad = kMass * 9.81f / 4;
    const float maxSuspensionForce = 22000;
    if (maxSuspensionForce < 4 * staticWheelLoad) std::abort();
    for (int i = 0; i < n; ++i) {
      btVector3 inertia;
      compound_->calculateLocalInertia(kMass, inertia);
      btTransform start;
      start.setIdentity();
      start.setOrigin(btVector3(LaneX(i, n), 0.75f, kStartZ));
      auto motion = std::make_unique<btDefaultMotionState>(start);
      btRigidBody::btRigidBodyConstructionInfo info(kMass, motion.get(), compound_.get(), inertia);
      auto body = std::make_unique<btRigidBody>(info);
      body->setActivationState(DISABLE_DEACTIVATION);
      world_->addRigidBody(body.get());
      btRaycastVehicle::btVehicleTuning tuning;
      // Bullet scales stiffness and damping by the whole chassis mass, not
      // the wheel's share: the game's spring rate of 22000 N over 0.3 m.
      tuning.m_suspensionStiffness = 22000.0f / 0.3f / kMass;
      tuning.m_suspensionCompression = 2.3f;
      tuning.m_suspensionDamping = 3.3f;
      tuning.m_maxSuspensionTravelCm = 30;
      tuning.m_frictionSlip = 1.2f;
      tuning.m_maxSuspensionForce = maxSuspensionForce;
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
    world_->removeRigidBody(ground_.get());
  }
  void Frame() {
    const float steer = 0.12f * Steer(frame_);
    for (auto& v : vehicles_) {
      const float throttle = Throttle(v->getRigidBody()->getLinearVelocity().length());
      for (int k = 0; k < 4; ++k) {
        v->applyEngineForce(throttle > 0 ? 1500.0f * throttle : 0.0f, k);
        v->setBrake(throttle < 0 ? -400.0f * throttle : 0.0f, k);
      }
      v->setSteeringValue(steer, 0);
      v->setSteeringValue(steer, 1);
    }
    world_->stepSimulation(kDt, 0);
    ++frame_;
  }
  void Check(Checks& checks) const {
    for (size_t i = 0; i < vehicles_.size(); ++i) {
      for (int k = 0; k < 4; ++k) checks.contacts[i] += vehicles_[i]->getWheelInfo(k).m_raycastInfo.m_isInContact;
      const btVector3& p = bodies_[i]->getCenterOfMassPosition();
      if (!OnTerrain(p.x(), p.y(), p.z())) checks.onTerrain[i] = false;
    }
    ++checks.frames;
  }

 private:
  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_{&config_};
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  std::vector<float> heights_;
  std::unique_ptr<btHeightfieldTerrainShape> terrain_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  std::unique_ptr<btRigidBody> ground_;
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
  Measure(state, fleet, n);
  state.counters["workers"] = 1;
  state.SetLabel("Bullet, one ray per wheel");
}
// The game's cars against Bullet's raycast vehicle in one run: each
// iteration is a chunk of frames of each fleet in turn, so load on the
// machine weighs on both alike. Reports the median ratio per car of the
// chunks and their spread (lowest, highest), in wall time and, with one
// worker where perf_event is allowed, in instructions.
void BM_RatioToBullet(benchmark::State& state) {
  const int n = int(state.range(0));
  const bool single = state.range(1) != 0;
  eng::Physics::SetQueryWorkers(int(state.range(2)));
  Fleet ours(n, single);
  BulletFleet reference(n);
  for (int i = 0; i < kWarmupFrames; ++i) {
    ours.Frame();
    reference.Frame();
  }
  // Chunks long enough that a preempted slice weighs little in either
  // fleet's share (tens of milliseconds from ten cars up), and few enough
  // frames in all that the cars are still on the terrain at the end.
  const int chunkFrames = bench_smoke::Count(std::clamp(4000 / n, 40, kMaxRatioFrames / kRatioChunks), 2);
  Checks oursChecks{static_cast<size_t>(n)}, referenceChecks{static_cast<size_t>(n)};
  const InstructionCounter counter;
  std::vector<double> time, instructions;
  double oursSeconds = 0;
  long long oursFrames = 0;
  for (auto _ : state) {
    double seconds[2] = {};
    long long counted[2] = {};
    for (int side = 0; side < 2; ++side) {
      const long long i0 = counter.Read();
      const auto t0 = std::chrono::steady_clock::now();
      for (int f = 0; f < chunkFrames; ++f) side == 0 ? ours.Frame() : reference.Frame();
      seconds[side] = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      counted[side] = counter.Read() - i0;
    }
    ours.Check(oursChecks);
    reference.Check(referenceChecks);
    oursSeconds += seconds[0];
    oursFrames += chunkFrames;
    time.push_back(seconds[0] / seconds[1]);
    if (counted[1] > 0) instructions.push_back(double(counted[0]) / double(counted[1]));
  }
  for (const std::string& failure : {oursChecks.Failure(), referenceChecks.Failure()}) {
    if (!failure.empty()) {
      state.SkipWithError(failure.c_str());
      return;
    }
  }
  state.counters["cars"] = n;
  state.counters["workers"] = eng::Physics::QueryWorkers();
  state.counters["time_ratio"] = Median(time);
  state.counters["time_ratio_lo"] = *std::min_element(time.begin(), time.end());
  state.counters["time_ratio_hi"] = *std::max_element(time.begin(), time.end());
  state.counters["sim_s_per_s"] = double(oursFrames) * kDt / oursSeconds;
  if (counter.ok() && !instructions.empty() && eng::Physics::QueryWorkers() == 1) {
    state.counters["instr_ratio"] = Median(instructions);
    state.counters["instr_ratio_lo"] = *std::min_element(instructions.begin(), instructions.end());
    state.counters["instr_ratio_hi"] = *std::max_element(instructions.begin(), instructions.end());
  }
  state.SetLabel(single ? "single ray vs Bullet" : "grid 8x3 vs Bullet");
}
// The goals: one ray per wheel near Bullet's cost at 1, 10 and 100 cars on
// one worker; the grid at 100 cars on every core.
BENCHMARK(BM_RatioToBullet)
    ->ArgNames({"cars", "single", "workers"})
    ->Args({1, 1, 1})
    ->Args({10, 1, 1})
    ->Args({100, 1, 1})
    ->Args({100, 0, 1})
    ->Args({100, 0, 0})
    ->Iterations(bench_smoke::Count(kRatioChunks, 2))
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_BulletRaycastVehicle)
    ->ArgNames({"cars"})
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->Iterations(kMeasuredFrames)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
