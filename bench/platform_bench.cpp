// The platform's per-frame costs: hook dispatch and store commits.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>
#include <unistd.h>

#include "platform/core/statics.h"
#include "platform/core/world.h"
#include "platform/store/player_prefs.h"
#include "platform/store/pref_store.h"
#include "platform/testing/alloc_counter.h"

namespace {
using namespace eng;

struct Ticker : Behaviour {
  int n = 0;
  void Update() override { ++n; }
};
struct FixedTicker : Behaviour {
  int n = 0;
  void FixedUpdate() override { ++n; }
  void LateUpdate() override { ++n; }
};
// Has no per-frame hook: the frame should not visit it at all.
struct Idle : Behaviour {
  int n = 0;
};

void Fresh() {
  ResetAllStatics();
  World::Get().Reset();
  World::Get().lockstep = true;
}

// One lockstep frame (one fixed step) with N components on N/10 objects.
void BM_FrameDispatch(benchmark::State& state) {
  Fresh();
  const int n = int(state.range(0));
  const int kind = int(state.range(1));
  std::vector<Behaviour*> added;
  for (int i = 0; i < n / 10; ++i) {
    GameObject* go = GameObject::Create("o" + std::to_string(i));
    for (int k = 0; k < 10; ++k) {
      if (kind == 0) added.push_back(go->AddComponent<Ticker>());
      else if (kind == 1) added.push_back(go->AddComponent<FixedTicker>());
      else go->AddComponent<Idle>();
    }
  }
  World::Get().Step();  // starts
  long long allocs = 0;
  for (auto _ : state) {
    alloc_counter::Scope count;
    World::Get().Step();
    allocs += count.Stop();
  }
  // Every hooked component ran once per measured frame (and once at start).
  const long long want = (kind == 1 ? 2 : 1) * (static_cast<long long>(state.iterations()) + 1);
  for (Behaviour* b : added) {
    const int ran = kind == 0 ? static_cast<Ticker*>(b)->n : static_cast<FixedTicker*>(b)->n;
    if (ran != want) {
      state.SkipWithError("a component missed its hook");
      break;
    }
  }
  state.counters["components"] = n;
  state.counters["allocs_per_frame"] = double(allocs) / double(state.iterations());
  state.counters["ns_per_component"] =
      benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetLabel(kind == 0 ? "Update" : kind == 1 ? "FixedUpdate+LateUpdate" : "no per-frame hook");
  Fresh();
}
BENCHMARK(BM_FrameDispatch)->Args({10000, 0})->Args({10000, 1})->Args({10000, 2})->Unit(benchmark::kMicrosecond);

// W key writes in a frame, then the frame's commit, on the SQLite store.
void BM_StoreFrame(benchmark::State& state) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("offroad-bench-store-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  {
    SqlitePrefStore store((dir / "prefs.db").string());
    const int writes = int(state.range(0));
    int v = 0;
    for (auto _ : state) {
      for (int i = 0; i < writes; ++i) store.SetInt("Key" + std::to_string(i), ++v);
      if (!store.EndFrame()) {
        state.SkipWithError("the commit failed");
        break;
      }
    }
    state.counters["writes_per_frame"] = writes;
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_StoreFrame)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
