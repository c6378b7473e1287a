// Platform pieces that run at fixed points of every frame.
#include "platform/core/world.h"
#include "platform/store/player_prefs.h"

namespace eng {
namespace {
struct FrameServices {
  FrameServices() {
    // A frame's store changes are committed together, so a crash loses at
    // most the last frame.
    World::Get().AddStageHook(FrameStage::EndFrame, [] { PlayerPrefs::EndFrame(); });
  }
} g_frameServices;
}  // namespace
}  // namespace eng
