/*
 * Holds the safe area and carries out the changes to screen and application state. The safe area
 * lives outside Screen::state, so the reset has to clear it separately.
 */
#include "platform/render/screen.h"

#include "platform/core/statics.h"
#include "platform/core/world.h"
#include "platform/log/log.h"

namespace eng {
namespace {
bool g_hasSafeArea = false;
Rect g_safeArea;
}  // namespace

// The fallback is worked out on each call, so it follows later resolution changes.
Rect Screen::safeArea() { return g_hasSafeArea ? g_safeArea : Rect(0, 0, float(width), float(height)); }
void Screen::SetSafeArea(const Rect& r) {
  g_hasSafeArea = true;
  g_safeArea = r;
}
void Screen::ClearSafeArea() { g_hasSafeArea = false; }

void Screen::SetResolution(int w, int h, bool fullscreen) {
  if (w <= 0 || h <= 0) {
    Log::Warning("Screen.SetResolution: ignored " + std::to_string(w) + "x" + std::to_string(h));
    return;
  }
  width = w;
  height = h;
  fullScreen = fullscreen;
}

void Application::OpenURL(std::string_view url) {
  openedURLs.emplace_back(url);
  Log::Info("Application.OpenURL: " + std::string(url));
}

void Application::Quit() { World::Get().quitRequested = true; }

ENG_STATIC_RESET([] {
  // Assigned in place, which keeps the references to its members valid.
  Screen::state = {};
  g_hasSafeArea = false;
  Application::state = {};
});

}  // namespace eng
