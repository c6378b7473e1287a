// The platform's own frame stages, installed by World from the start.
#include "platform/audio/audio.h"
#include "platform/audio/audio_out.h"
#include "platform/core/frame_stages.h"
#include "platform/core/main_thread.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/services/services.h"
#include "platform/store/player_prefs.h"

namespace eng {
namespace {

struct ServiceAnswers final : IServiceAnswers {
  void Deliver() override {
    MainThread::Drain();
    // Timed answers that fell due are queued for the next frame, as an
    // answer from another thread would be.
    Services::QueueDueAnswers();
  }
};
struct InputSampler final : IInputSampler {
  void Sample() override { Input::Sample(); }
};
struct AudioStage final : IAudioStage {
  // The output starts what this frame asked for before the play-heads move.
  void Advance(float dt) override {
    AudioOut::Update(dt);
    AudioSource::AdvanceAll(dt);
  }
};
struct StoreCommit final : IStoreCommit {
  // A failure is logged by the store and keeps the changes for the next one.
  void Commit() override { PlayerPrefs::EndFrame(); }
};

}  // namespace

FrameStages PlatformFrameStages() {
  static ServiceAnswers services;
  static InputSampler input;
  static AudioStage audio;
  static StoreCommit store;
  FrameStages s;
  s.services = &services;
  s.input = &input;
  s.audio = &audio;
  s.store = &store;
  return s;
}

}  // namespace eng
