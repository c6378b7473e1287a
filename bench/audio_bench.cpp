// The audio stack's cost per frame: the model's play-heads, the mixer chain
// and the OpenAL sources synced, and a 60th of a second of the mix rendered
// through the loopback device (what a headless --audio-out run pays; a window
// run pays the same less the render, which the device does on its thread).
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "bench_smoke.h"
#include "platform/audio/audio.h"
#include "platform/audio/audio_out.h"
#include "platform/core/gameobject.h"
#include "platform/core/statics.h"
#include "platform/core/world.h"

namespace {
using namespace eng;

// N looping sources spread round the listener, in a mixer with a level and
// a low-pass on its master, as a car's sounds are.
void BM_AudioFrame(benchmark::State& state) {
  ResetAllStatics();
  World::Get().Reset();
  const int n = int(state.range(0));
  auto mixer = std::make_shared<AudioMixer>();
  mixer->ExposeParameter("attenuation", -3);
  mixer->ExposeParameter("lowPassFrequency", 6000);
  mixer->AddGroup("Master/Engine");
  mixer->FindGroup("Master")->effects.volume = "attenuation";
  mixer->FindGroup("Master")->effects.lowPass = "lowPassFrequency";
  auto clip = std::make_shared<AudioClip>();
  std::vector<int16_t> tone(44100);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = int16_t(8000 * std::sin(2 * M_PI * 110 * double(i) / 44100));
  clip->SetSamples(std::move(tone), 44100, 1);
  const std::string wav =
      (std::filesystem::temp_directory_path() / ("offroad-audio-bench-" + std::to_string(::getpid()) + ".wav")).string();
  std::string error;
  if (!AudioOut::OpenLoopback(wav, 44100, 2, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (int i = 0; i < n; ++i) {
    GameObject* go = GameObject::Create("Source" + std::to_string(i));
    go->transform()->SetPosition({std::cos(float(i)) * 10, 0, std::sin(float(i)) * 10});
    auto* s = go->AddComponent<AudioSource>();
    s->clip = clip;
    s->loop = true;
    s->spatialBlend = 1;
    s->pitch = 0.8f + 0.05f * float(i % 8);
    s->outputAudioMixerGroup = mixer->FindGroup("Master/Engine");
    s->Play();
  }
  const long long before = AudioOut::renderedFrames();
  for (auto _ : state) {
    AudioOut::Update(1.0f / 60);
    AudioSource::AdvanceAll(1.0f / 60);
  }
  // The work happened: a 60th of a second of sound per frame.
  const long long rendered = AudioOut::renderedFrames() - before;
  if (std::llabs(rendered - 735LL * state.iterations()) > 2) state.SkipWithError("the mix was not rendered");
  state.counters["sources"] = n;
  AudioOut::Close();
  std::filesystem::remove(wav);
  World::Get().Reset();
}
BENCHMARK(BM_AudioFrame)->Arg(1)->Arg(24)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
