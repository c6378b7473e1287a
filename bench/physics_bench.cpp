// Physics costs: rays against a heightfield (single and batched) and the step
// for N resting boxes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/install.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/testing/scoped_world.h"
#include "platform/testing/alloc_counter.h"

namespace {
using namespace eng;

// Times three physics costs, each in its own scoped world: one ray at a time against a wavy
// heightfield, the same kind of rays in batches, and a simulation step over a grid of boxes
// resting on a slab. The terrain and ray helpers are shared by both ray cases and use fixed
// inputs, so runs are comparable. The box case settles first and checks afterwards that every box
// still rests.
void MakeTerrain() {
  GameObject* go = GameObject::Create("terrain");
  // Centres the 1000 m square on the origin, so it spans -500 to 500 on both axes.
  go->transform()->SetPosition({-500, 0, -500});
  auto* tc = go->AddComponent<TerrainCollider>();
  const int res = 513;
  std::vector<float> h(size_t(res) * res);
  for (int z = 0; z < res; ++z)
    for (int x = 0; x < res; ++x) h[size_t(z) * res + x] = 3 * std::sin(x * 0.07f) * std::cos(z * 0.05f);
  tc->SetHeights(1000, 1000, res, std::move(h));
}

std::vector<RaycastCommand> WheelLikeRays(int n) {
  std::vector<RaycastCommand> cmds;
  uint32_t seed = 12345;
  auto rnd = [&] {
    seed = seed * 1664525u + 1013904223u;
    // The seed wraps at 32 bits; its top 24 bits over 2^24 give a float from 0 up to but not
    // including 1.
    return float(seed >> 8) / float(1u << 24);
  };
  // Rays start at y 6 and reach down to -4, while heights stay within 3 of zero, so each crosses
  // the surface. Positions stay within 450 of the centre, clear of the edges.
  for (int i = 0; i < n; ++i) cmds.push_back({{rnd() * 900 - 450, 6, rnd() * 900 - 450}, {0, -1, 0}, 10});
  return cmds;
}

void BM_RaycastHeightfield(benchmark::State& state) {
  testing::ScopedWorld sw{InstallPhysics};
  MakeTerrain();
  auto cmds = WheelLikeRays(4096);
  Physics::SyncTransforms();
  size_t i = 0;
  RaycastHit hit;
  for (auto _ : state) {
    // The mask wraps the index only because the ray count is a power of two: 4096 & 4095 is 0
    // again.
    const RaycastCommand& c = cmds[i++ & 4095];
    benchmark::DoNotOptimize(Physics::Raycast(c.from, c.direction, hit, c.distance));
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_RaycastHeightfield);

void BM_RaycastBatchHeightfield(benchmark::State& state) {
  testing::ScopedWorld sw{InstallPhysics};
  MakeTerrain();
  auto cmds = WheelLikeRays(int(state.range(0)));
  std::vector<RaycastHit> results(cmds.size());
  for (auto _ : state) {
    Physics::RaycastBatch(cmds, results).Complete();
    benchmark::DoNotOptimize(results.data());
  }
  // Counts rays, not batches, so the rate compares directly with the single-ray case.
  state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_RaycastBatchHeightfield)->Arg(64)->Arg(1024);

void BM_StepBoxes(benchmark::State& state) {
  testing::ScopedWorld sw{InstallPhysics};
  GameObject* ground = GameObject::Create("ground");
  ground->transform()->SetPosition({0, -0.5f, 0});
  ground->AddComponent<BoxCollider>()->SetSize({1000, 1, 1000});
  const int n = int(state.range(0));
  // Smallest square grid that holds n boxes: for 10 the side is 4, and box 9 lands in column 1,
  // row 2, at x 2, z 4.
  const int side = int(std::ceil(std::sqrt(float(n))));
  for (int i = 0; i < n; ++i) {
    GameObject* go = GameObject::Create("box");
    go->transform()->SetPosition({float(i % side) * 2.0f, 0.5f, float(i / side) * 2.0f});
    go->AddComponent<BoxCollider>();
    go->AddComponent<Rigidbody>();
  }
  // Awake: they never fall asleep, as driving cars do not.
  Physics::sleepLinearThreshold = 0;
  Physics::sleepAngularThreshold = 0;
  for (int i = 0; i < 10; ++i) Physics::Simulate(0.02f);
  long long allocs = 0;
  for (auto _ : state) {
    alloc_counter::Scope count;
    Physics::Simulate(0.02f);
    allocs += count.Stop();
  }
  // The boxes rest on the ground, each touching it.
  int resting = 0;
  for (auto* rb : FindObjectsOfType<Rigidbody>()) resting += std::abs(rb->transform()->position().y - 0.5f) < 0.05f;
  if (resting != n) state.SkipWithError("the boxes do not rest on the ground");
  state.counters["bodies"] = n;
  state.counters["allocs_per_step"] = double(allocs) / double(state.iterations());
}
BENCHMARK(BM_StepBoxes)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
