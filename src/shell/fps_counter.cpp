/*
 * Measures the frame rate once and stores a graphics preset to match. CalculateInitialFPS arms the
 * measurement, Update fills a ring buffer with per-frame rates and averages it, and Decide writes
 * the keys, applies them and marks the measurement as done. While calculatedInitialFPSstatus is
 * true, Update only keeps the buffer at its proper size.
 */
#include "shell/fps_counter.h"

#include "platform/core/reflect_json.h"
#include "platform/core/time.h"
#include "platform/services/analytics.h"
#include "platform/store/player_prefs.h"
#include "shell/core/keys.h"
#include "shell/graphics_controller.h"

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(FPSCounter);

void FPSCounter::CalculateInitialFPS() {
  // Arming is ignored while a measurement is running or once a result has been stored.
  if (!calculatedInitialFPSstatus || keys::InitialFPScalculated.IsSet()) return;
  calculatedInitialFPSstatus = false;
  initialAnalyzeFPStimer = 0;
  averageFPSCalculated = false;
  InitializeBuffer();
}

void FPSCounter::InitializeBuffer() {
  if (frameRange <= 0) frameRange = 1;
  fpsBuffer.assign(size_t(frameRange), 0);
  fpsBufferIndex = 0;
  averageFPSCalculated = false;
}

void FPSCounter::Update() {
  // The buffer must match frameRange before UpdateFPS indexes it.
  if (frameRange <= 0 || fpsBuffer.size() != size_t(frameRange)) InitializeBuffer();
  if (calculatedInitialFPSstatus) return;
  UpdateFPS();
  if (!averageFPSCalculated) return;
  long long sum = 0;
  for (int f : fpsBuffer) sum += f;
  AverageFPS = int(sum / (long long)fpsBuffer.size());
  // The timer starts only when the buffer is full: at a steady 30 fps, 60 frames take 2 s, so the
  // decision falls about 5 s after arming.
  if (initialAnalyzeFPStimer < 3) {
    initialAnalyzeFPStimer += Time::unscaledDeltaTime;
    return;
  }
  Decide();
}

void FPSCounter::UpdateFPS() {
  // A frame that took no time counts as very fast rather than dividing by zero.
  const float dt = Time::unscaledDeltaTime;
  const double rate = dt > 0 ? 1.0 / double(dt) : 1000.0;
  // Rates are truncated and capped at 1000; a 0.017 s frame is stored as 58.
  fpsBuffer[size_t(fpsBufferIndex)] = rate < 1000.0 ? int(rate) : 1000;
  if (++fpsBufferIndex >= frameRange) {
    fpsBufferIndex = 0;
    averageFPSCalculated = true;
  }
}

const char* FPSCounter::Bucket(int fps) {
  // Upper bounds are inclusive: 25 gives "20-25", 26 gives "25-35", and anything above 45 falls in
  // the last bucket.
  if (fps <= 20) return "0-20";
  if (fps <= 25) return "20-25";
  if (fps <= 35) return "25-35";
  if (fps <= 45) return "35-45";
  return "45-60";
}

void FPSCounter::Decide() {
  const int fps = AverageFPS;
  if (fps <= 35) {
    keys::ShadowsQuality.Set(3);
    keys::PostProcessing.Set(1);
    keys::Bloom.Set(1);
    keys::Framerate.Set(2);
    keys::GraphicsResolution.Set(3);
    keys::FogQuality.Set(1);
    keys::Aniso.Set(1);
  } else if (fps <= 45) {
    keys::ShadowsQuality.Set(3);
    keys::PostProcessing.Set(1);
    keys::Bloom.Set(1);
    keys::GraphicsResolution.Set(1);
  } else {
    keys::Antialiasing.Set(0);
    keys::Aniso.Set(0);
  }
  IAnalytics::Get().LogEvent("FPSCalculated", "FPS_Result", Bucket(fps));
  // The controller reads the keys, so they must be written first.
  if (GraphicsController* g = GraphicsController::obj.get()) g->ApplyGraphicsSettings();
  calculatedInitialFPSstatus = true;
  keys::InitialFPScalculated.Set();
  PlayerPrefs::Save();
}

}  // namespace offroad
