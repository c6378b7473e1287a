// One headless frame of the game scene, the budget being a phone's 16.7 ms,
// and its heap allocations, counted at the C allocator.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_smoke.h"
#include "platform/core/statics.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/physics/install.h"
#include "platform/store/player_prefs.h"
#include "platform/testing/alloc_counter.h"
#include "vehicle/wheel_ray_pass.h"

namespace {

// Loads a named scene into a freshly reset world, steps it 120 times, then times steps of a 60th
// of a second while counting the heap allocations of each. Both registrations run the same body on
// a different scene. The world and the statics are global, so a run clears them before loading and
// again after its counters are read.
void LoadScene(benchmark::State& state, const char* scene) {
  eng::ResetAllStatics();
  eng::World::Get().Reset();
  offroad::InstallDriving();
  eng::Assets::SetRoot(OFFROAD_BENCH_ASSETS);
  std::string error;
  if (!eng::World::Get().LoadSceneList(&error) || !eng::World::Get().LoadSceneNow(scene, &error))
    state.SkipWithError(error.c_str());
}

void BM_SceneFrame(benchmark::State& state, const char* scene) {
  eng::Log::SetMinLevel(eng::LogLevel::Error);
  LoadScene(state, scene);
  eng::World& w = eng::World::Get();
  // Past start-up: services answered, the first frames' one-off work done.
  for (int i = 0; i < 120; ++i) w.Step(1.0 / 60.0);
  const auto before = eng::Time::frameCount;
  long long allocs = 0;
  for (auto _ : state) {
    // One scope per frame, so what the benchmark loop allocates between frames stays out of the
    // sum.
    alloc_counter::Scope count;
    w.Step(1.0 / 60.0);
    allocs += count.Stop();
  }
  // The frame counter must have moved by exactly one per iteration, and an empty world is rejected
  // because its steps would look cheap.
  if (eng::Time::frameCount - before != decltype(before)(state.iterations()) || w.objects().empty())
    state.SkipWithError("the scene did not run its frames");
  state.counters["objects"] = double(w.objects().size());
  state.counters["allocs_per_frame"] = double(allocs) / double(state.iterations());
  w.Reset();
  eng::ResetAllStatics();
}

BENCHMARK_CAPTURE(BM_SceneFrame, game, "Game")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SceneFrame, test_ground, "TestGround")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
