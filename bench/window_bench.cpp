// The windowed frame: what culling and draw-list building cost on the CPU
// (draw calls and triangles submitted), and whole frames drawn under a real
// window at 1280x720 (Xvfb with Mesa's software renderer on CI machines),
// with the main thread's CPU time per frame apart from the wall time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <string>

#include "bench_smoke.h"
#include "platform/core/gameobject.h"
#include "platform/core/statics.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/physics/install.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/render/screen.h"
#include "platform/render/settings.h"
#include "platform/window/draw_list.h"
#include "platform/window/window.h"
#include "vehicle/wheel_ray_pass.h"

namespace {
using namespace eng;

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool LoadGame(benchmark::State& state) {
  ResetAllStatics();
  World::Get().Reset();
  // The game scene's cars and world need their physics, as in the game.
  offroad::InstallDriving();
  Assets::SetRoot(OFFROAD_BENCH_ASSETS);
  std::string error;
  if (!World::Get().LoadSceneList(&error) || !World::Get().LoadSceneNow("Game", &error)) {
    state.SkipWithError(error.c_str());
    return false;
  }
  return true;
}

// The open world's props as the world data places them: a field of boxes,
// cylinders and cones over a square kilometre, three materials, plus a
// camera and a sun if the scene has none yet.
void AddPropField(int count) {
  auto mat = [](Color c) {
    auto m = std::make_shared<Material>("Standard");
    m->SetColor(c);
    return m;
  };
  std::shared_ptr<Material> mats[] = {mat({0.5f, 0.4f, 0.3f}), mat({0.3f, 0.5f, 0.3f}), mat({0.6f, 0.6f, 0.6f})};
  const char* shapes[] = {"Primitives/Box", "Primitives/Cylinder", "Primitives/Cone"};
  uint32_t seed = 7;
  auto rnd = [&seed] { return float((seed = seed * 1664525u + 1013904223u) >> 8) / float(1u << 24); };
  for (int i = 0; i < count; ++i) {
    GameObject* go = GameObject::Create("Prop" + std::to_string(i));
    go->transform()->SetPosition({rnd() * 1000 - 500, 0.5f, rnd() * 1000 - 500});
    go->AddComponent<MeshFilter>()->sharedMesh = Resources::Load<Mesh>(shapes[i % 3]);
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(mats[(i / 3) % 3]);
  }
  GameObject* ground = GameObject::Create("Ground");
  ground->transform()->SetLocalScale({100, 1, 100});
  ground->AddComponent<MeshFilter>()->sharedMesh = Resources::Load<Mesh>("Primitives/Plane");
  ground->AddComponent<MeshRenderer>()->SetSharedMaterial(mat({0.45f, 0.5f, 0.35f}));
  if (!Camera::main()) {
    GameObject* cam = GameObject::Create("BenchCamera");
    cam->tag = "MainCamera";
    cam->transform()->SetPosition({0, 3, -20});
    cam->transform()->LookAt(Vector3(0, 0, 40));
    cam->AddComponent<Camera>()->farClipPlane = 400;
  }
  if (!RenderSettings::sun) {
    GameObject* sun = GameObject::Create("BenchSun");
    sun->transform()->SetRotation(Quat::Euler(50, 30, 0));
    auto* l = sun->AddComponent<Light>();
    l->type = LightType::Directional;
    l->shadows = LightShadows::Soft;
    RenderSettings::sun = l;
  }
}

void BM_DrawListBuild(benchmark::State& state) {
  Log::SetMinLevel(LogLevel::Error);
  if (!LoadGame(state)) return;
  Screen::SetResolution(1280, 720);
  AddPropField(int(state.range(0)));
  for (int i = 0; i < 30; ++i) World::Get().Step(1.0 / 60.0);
  Camera* cam = Camera::main();
  win::PoseHistory poses;
  win::TerrainMeshes terrain;
  win::DrawListBuilder builder;
  builder.poses = &poses;
  builder.terrain = &terrain;
  win::DrawList list;
  for (auto _ : state) {
    builder.Build(*cam, 1, list);
    benchmark::DoNotOptimize(list.opaque.data());
  }
  if (list.stats.visibleRenderers == 0 || list.stats.culledRenderers == 0)
    state.SkipWithError("the camera saw nothing, or everything");
  state.counters["drawCalls"] = list.stats.drawCalls;
  state.counters["triangles"] = double(list.stats.triangles);
  state.counters["visible"] = list.stats.visibleRenderers;
  state.counters["culled"] = list.stats.culledRenderers;
  World::Get().Reset();
  ResetAllStatics();
}
BENCHMARK(BM_DrawListBuild)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Whole frames (simulation, culling, drawing, swap) in a 1280x720 window.
void BM_WindowFrame(benchmark::State& state) {
  Log::SetMinLevel(LogLevel::Error);
  std::string why;
  if (!win::Window::DisplayAvailable(&why)) {
    state.SkipWithError(("no display: " + why).c_str());
    return;
  }
  if (!LoadGame(state)) return;
  win::Window window;
  win::WindowOptions o;
  o.vsync = false;
  o.resizable = false;
  if (!window.Open(o, why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  AddPropField(int(state.range(0)));
  for (int i = 0; i < 10; ++i) {
    window.PumpEvents();
    World::Get().Step(1.0 / 60.0);
  }
  // The main thread's own time apart from the wall's: Mesa's software
  // rasteriser works on threads of its own, and its time is not the game's.
  const double cpu0 = ThreadCpuSeconds(), wall0 = WallSeconds();
  for (auto _ : state) {
    window.PumpEvents();
    World::Get().Step(1.0 / 60.0);
  }
  const double frames = double(std::max<benchmark::IterationCount>(1, state.iterations()));
  state.counters["mainThreadCpuMs"] = (ThreadCpuSeconds() - cpu0) * 1000 / frames;
  state.counters["wallMs"] = (WallSeconds() - wall0) * 1000 / frames;
  const auto f = window.lastFigures();
  if (f.triangles == 0 || f.visibleRenderers == 0) state.SkipWithError("nothing was drawn");
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["drawCalls"] = f.drawCalls;
  state.counters["triangles"] = double(f.triangles);
  window.Close();
  World::Get().Reset();
  ResetAllStatics();
}
BENCHMARK(BM_WindowFrame)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(bench_smoke::On() ? 0.01 : 3);

}  // namespace

BENCHMARK_MAIN();
