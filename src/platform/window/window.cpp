/*
 * Runs an SDL2 window with an OpenGL context as both the input source and the renderer of the game
 * world. Open builds the window, context, renderers and overlay and hooks Stage into the world
 * last; Close undoes this and also cleans up after a failed Open. PumpEvents turns queued SDL
 * events into key, mouse, touch and text input. The world's render stage arrives at Impl::Render,
 * which draws the cameras, the HUD and the overlay, then swaps. Screen positions are drawable
 * pixels from the bottom left, so SDL's coordinates are scaled and flipped on the way in, and back
 * again by the Push methods.
 */
#include "platform/window/window.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <thread>

#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/render/camera.h"
#include "platform/render/image.h"
#include "platform/render/material.h"
#include "platform/render/screen.h"
#include "platform/render/settings.h"
#include "platform/ui/hit_test.h"
#include "platform/window/draw_list.h"
#include "platform/log/debug_console.h"
#include "platform/ui/controls.h"
#include "platform/window/frame_target.h"
#include "platform/window/gl_renderer.h"
#include "platform/window/ui_renderer.h"

namespace eng::win {
namespace {

// Letters, digits and F-keys map by offset, which needs each of these runs to be consecutive in
// KeyCode as it is in SDL: SDLK_c lies 2 above SDLK_a and becomes A + 2. Keys without an entry
// give None, which PumpEvents drops.
KeyCode FromSdl(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return KeyCode(int(KeyCode::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return KeyCode(int(KeyCode::Alpha0) + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return KeyCode(int(KeyCode::F1) + (k - SDLK_F1));
  switch (k) {
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_RETURN: return KeyCode::Return;
    case SDLK_ESCAPE: return KeyCode::Escape;
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_DELETE: return KeyCode::Delete;
    case SDLK_INSERT: return KeyCode::Insert;
    case SDLK_HOME: return KeyCode::Home;
    case SDLK_END: return KeyCode::End;
    case SDLK_PAGEUP: return KeyCode::PageUp;
    case SDLK_PAGEDOWN: return KeyCode::PageDown;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RCTRL: return KeyCode::RightControl;
    case SDLK_LALT: return KeyCode::LeftAlt;
    case SDLK_RALT: return KeyCode::RightAlt;
    case SDLK_KP_ENTER: return KeyCode::KeypadEnter;
    default: return KeyCode::None;
  }
}

// The inverse of FromSdl, used by PushKey. Named keys are found by running candidates through
// FromSdl, so the pairs are written down once; a key added to that switch must join this list too,
// or it comes back as SDLK_UNKNOWN.
SDL_Keycode ToSdl(KeyCode k) {
  for (SDL_Keycode s : {SDLK_BACKSPACE, SDLK_TAB, SDLK_RETURN, SDLK_ESCAPE, SDLK_SPACE, SDLK_DELETE, SDLK_INSERT,
                        SDLK_HOME, SDLK_END, SDLK_PAGEUP, SDLK_PAGEDOWN, SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT,
                        SDLK_LSHIFT, SDLK_RSHIFT, SDLK_LCTRL, SDLK_RCTRL, SDLK_LALT, SDLK_RALT, SDLK_KP_ENTER})
    if (FromSdl(s) == k) return s;
  if (k >= KeyCode::A && k <= KeyCode::Z) return SDLK_a + (int(k) - int(KeyCode::A));
  if (k >= KeyCode::Alpha0 && k <= KeyCode::Alpha9) return SDLK_0 + (int(k) - int(KeyCode::Alpha0));
  if (k >= KeyCode::F1 && k <= KeyCode::F12) return SDLK_F1 + (int(k) - int(KeyCode::F1));
  return SDLK_UNKNOWN;
}

// Pad axes beyond this press the matching keys of the desktop map.
constexpr float kPadPress = 0.35f;

}  // namespace

// Holds the SDL and GL state behind the header. It lives on the heap at a fixed address, which
// matters because Stage and the draw list builder keep pointers into it.
struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
  bool vsync = false;
  std::unique_ptr<GlRenderer> scene;
  std::unique_ptr<UiRenderer> ui;
  std::unique_ptr<FrameTarget> target;
  PoseHistory poses;
  TerrainMeshes terrain;
  ParticleVisuals particles;
  DrawListBuilder builder;
  // Refilled by the builder for each camera in turn, so its contents and stats belong to the
  // camera built last.
  DrawList list;
  // The window's place in the frame: drawing, a pose record after each fixed
  // step (drawing interpolates between steps), and the pointer router's
  // reset when a scene unloads.
  struct Stage final : IRenderer {
    // Set in Open before the stage is hooked into the world; the callbacks use it unchecked.
    Impl* m = nullptr;
    void Render() override;
    void FixedStepDone() override { m->poses.RecordStep(); }
    void SceneUnloading() override { PointerRouter::Reset(); }
  } stage;
  bool captureAll = false;
  // RGBA pixels, top row first, fw * fh * 4 bytes. ReadBack sets the three together.
  std::vector<uint8_t> frame;
  int fw = 0, fh = 0;
  std::vector<std::string> pendingShots;
  FrameFigures figures;
  // Seconds on the performance counter when the last paced swap ended; 0 means none has been timed
  // yet.
  double lastSwap = 0;
  SDL_GameController* pad = nullptr;
  // SDL's finger ids mapped to the small ids, counted from 1, that the input side sees.
  std::map<SDL_FingerID, int> fingers;
  // Keys the pad holds down, so releasing the stick releases only those.
  std::map<KeyCode, bool> padKeys;
  // The developer overlay (F3): frame figures in a Dear ImGui window.
  bool imgui = false, overlay = false;
  double overlayLast = 0, overlayFps = 0;

  // Draws the console, the figures or both in one ImGui frame on top of the finished picture. With
  // neither shown it starts no ImGui frame at all.
  void DrawOverlay() {
    if (!imgui || (!overlay && !DebugConsole::visible())) return;
    const double now = SDL_GetPerformanceCounter() / double(SDL_GetPerformanceFrequency());
    // A running average that gives the newest frame a tenth of the weight. From 0, frames 0.02 s
    // apart read 5, then 9.5, and climb towards 50.
    if (overlayLast > 0 && now > overlayLast) overlayFps = overlayFps * 0.9 + 0.1 / (now - overlayLast);
    overlayLast = now;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    if (DebugConsole::visible()) DrawConsole();
    // With the console alone, the ImGui frame begun above still has to be rendered before leaving,
    // as NewFrame and Render go in pairs.
    if (!overlay) {
      ImGui::Render();
      ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
      return;
    }
    ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
    ImGui::Begin("Frame (F3)", nullptr, ImGuiWindowFlags_AlwaysAutoResize);
    ImGui::Text("%.1f frames/s, screen %d x %d", overlayFps, Screen::width, Screen::height);
    ImGui::Text("draw calls %d, triangles %lld", figures.drawCalls, figures.triangles);
    ImGui::Text("renderers drawn %d, culled %d", figures.visibleRenderers, figures.culledRenderers);
    ImGui::Text("HUD quads %d", figures.uiQuads);
    ImGui::Text("time %.2f s (scale %.2f), frame %llu", Time::time, Time::timeScale,
                (unsigned long long)Time::frameCount);
    ImGui::End();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  }

  // The developer mode's console: the latest log lines, warnings and errors
  // in colour, kept scrolled to the newest.
  void DrawConsole() {
    ImGui::SetNextWindowPos(ImVec2(10, 200), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(560, 260), ImGuiCond_FirstUseEver);
    ImGui::Begin("Console (F2)");
    // Must run between ImGui's NewFrame and Render, as DrawOverlay arranges.
    for (const Log::Line& l : DebugConsole::Lines()) {
      const ImVec4 c = l.level >= LogLevel::Error     ? ImVec4(1, 0.45f, 0.4f, 1)
                       : l.level == LogLevel::Warning ? ImVec4(1, 0.85f, 0.4f, 1)
                                                      : ImVec4(0.9f, 0.9f, 0.9f, 1);
      // The message goes through "%s" so that a percent sign in a log line is printed and not read
      // as a format.
      ImGui::TextColored(c, "%s", l.message.c_str());
    }
    // Follows new lines only while the view is within 20 pixels of the bottom, so a reader who has
    // scrolled up keeps their place.
    if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 20) ImGui::SetScrollHereY(1.0f);
    ImGui::End();
  }
  void DrawableSize(int& w, int& h) const { SDL_GL_GetDrawableSize(window, &w, &h); }
  // Converts a window position from the top left to the centre of that pixel in drawable pixels
  // from the bottom left. In a 1280x720 window with a 2560x1440 drawable, (0, 0) becomes (1,
  // 1439).
  Vector2 ToScreen(int x, int y) const {
    int ww = 1, wh = 1, dw = 1, dh = 1;
    SDL_GetWindowSize(window, &ww, &wh);
    DrawableSize(dw, dh);
    const float sx = float(dw) / float(std::max(1, ww)), sy = float(dh) / float(std::max(1, wh));
    return {(float(x) + 0.5f) * sx, (float(wh - y) - 0.5f) * sy};
  }
  // Copies the window's size, fullscreen state and density into Screen. Runs at the end of Open
  // and again on size events. Width and height are kept at 1 or more, so code dividing by them
  // never meets zero.
  void SyncScreen() {
    int dw = 0, dh = 0, ww = 1, wh = 1;
    DrawableSize(dw, dh);
    SDL_GetWindowSize(window, &ww, &wh);
    Screen::SetResolution(std::max(1, dw), std::max(1, dh), (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0);
    float ddpi = 0;
    const int display = SDL_GetWindowDisplayIndex(window);
    // Falls back to 96 when the display is unknown, the query fails or the value is not positive.
    if (display < 0 || SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) != 0 || !(ddpi > 0)) ddpi = 96;
    // Scaled by drawable over window size: 96 dpi with a 2560 pixel drawable in a 1280 wide window
    // gives 192.
    Screen::dpi = ddpi * float(dw) / float(std::max(1, ww));
  }
  // Draws the cameras and the HUD into the back buffer without swapping, so Render and
  // SaveScreenshot can share it. It also rebuilds the frame figures.
  void DrawScene() {
    int dw = 0, dh = 0;
    DrawableSize(dw, dh);
    glViewport(0, 0, dw, dh);
    // The clear below is cut to the scissor box if the test is still on from earlier drawing.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.05f, 0.05f, 0.06f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The cameras draw at the render scale into the target; the HUD at full size.
    int sceneW = dw, sceneH = dh;
    // Without a target, or when Begin declines, the cameras draw straight into the window at full
    // size.
    const bool offscreen = target && target->Begin(dw, dh, sceneW, sceneH);
    std::vector<Camera*> cams;
    for (Camera* c : Camera::allCameras())
      if (c->isActiveAndEnabled()) cams.push_back(c);
    // Higher depth draws later and so on top. The stable sort keeps cameras of equal depth in
    // their listed order, so they do not swap places between frames.
    std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    figures = {};
    // Taken once, so all cameras show the same moment between two fixed steps.
    const float alpha = PoseHistory::Alpha();
    // Gathered once ahead of the loop; RenderWorld then runs for each camera drawn.
    ui->CollectWorldTexts();
    for (Camera* c : cams) {
      builder.Build(*c, alpha, list);
      const Rect& r = c->rect;
      // The camera's rect is a share of the scene size: x 0.5 and width 0.5 on a scene 1280 wide
      // give a viewport from 640 with width 640.
      int vx = int(std::lround(r.x * float(sceneW))), vy = int(std::lround(r.y * float(sceneH)));
      int vw = int(std::lround(r.width * float(sceneW))), vh = int(std::lround(r.height * float(sceneH)));
      // A viewport rounded to nothing draws nothing and adds nothing to the figures; it would also
      // put a zero height into the aspect ratio below.
      if (vw <= 0 || vh <= 0) continue;
      scene->Render(*c, list, vx, vy, vw, vh);
      ui->RenderWorld(*c, ProjectionMatrix(*c, float(vw) / float(vh)) * ViewMatrix(*c));
      figures.drawCalls += list.stats.drawCalls;
      figures.triangles += list.stats.triangles;
      figures.visibleRenderers += list.stats.visibleRenderers;
      figures.culledRenderers += list.stats.culledRenderers;
    }
    // Ends the offscreen pass before the HUD, which is drawn at the full drawable size.
    if (offscreen) target->End(dw, dh);
    ui->Render(dw, dh);
    figures.uiQuads = ui->quadsLastFrame();
  }
  // Copies the back buffer into frame. It has to run before the swap, after which the back
  // buffer's contents are undefined.
  void ReadBack() {
    int dw = 0, dh = 0;
    DrawableSize(dw, dh);
    std::vector<uint8_t> px(size_t(dw) * size_t(dh) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, dw, dh, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    frame.resize(px.size());
    const size_t row = size_t(dw) * 4;
    // OpenGL returns the bottom row first, so rows are copied in reverse: with dh 720, output row
    // 0 comes from row 719.
    for (int y = 0; y < dh; ++y)
      std::copy_n(px.data() + size_t(dh - 1 - y) * row, row, frame.data() + size_t(y) * row);
    fw = dw;
    fh = dh;
  }
  // Writes the pixels of the latest ReadBack, so callers read back first.
  bool WriteFrame(const std::string& path, std::string& error) {
    // Opaque: the alpha channel holds what blending left there.
    std::vector<uint8_t> rgb(size_t(fw) * size_t(fh) * 3);
    for (size_t i = 0, n = size_t(fw) * size_t(fh); i < n; ++i)
      for (int c = 0; c < 3; ++c) rgb[i * 3 + size_t(c)] = frame[i * 4 + size_t(c)];
    return SavePng(path, fw, fh, 3, rgb.data(), &error);
  }
  // One frame from particle update to swap. Does nothing while no window is open.
  void Render() {
    if (!window) return;
    particles.Update(Time::deltaTime);
    DrawScene();
    if (captureAll || !pendingShots.empty()) ReadBack();
    // After the read-back: screenshots show the game, not the overlay.
    DrawOverlay();
    // Requests queued since the last frame all get the same picture. A failed write is logged and
    // dropped, not tried again.
    for (auto& p : pendingShots) {
      std::string error;
      if (WriteFrame(p, error)) Log::Info("screenshot written to " + p);
      else Log::Error("screenshot " + p + ": " + error);
    }
    pendingShots.clear();
    SDL_GL_SwapWindow(window);
    // Without vsync, or below the display's rate, the wall-clock game holds
    // its frame rate itself.
    if ((!vsync || Application::targetFrameRate > 0) && !World::Get().simulatedClock()) {
      const int fps = Application::targetFrameRate > 0 ? Application::targetFrameRate : 60;
      const double period = 1.0 / fps;
      double now = SDL_GetPerformanceCounter() / double(SDL_GetPerformanceFrequency());
      // Sleeps for the rest of the period: at 60 frames per second, 10 ms after the last swap
      // leaves about 6.7 ms. A late frame does not sleep.
      if (lastSwap > 0 && now - lastSwap < period)
        std::this_thread::sleep_for(std::chrono::duration<double>(period - (now - lastSwap)));
      // Read again after the sleep, so the next period counts from the real wake-up time.
      lastSwap = SDL_GetPerformanceCounter() / double(SDL_GetPerformanceFrequency());
    }
  }
  // Passes on changes only. A stick at rest therefore does not release, frame after frame, a key
  // that the keyboard is holding.
  void SetPadKey(KeyCode k, bool down) {
    bool& held = padKeys[k];
    if (held == down) return;
    held = down;
    InputFeed::SetKey(k, down);
  }
  // Reads the sticks and triggers as they stand now and turns them into arrow keys and tilt. A
  // trigger or the left stick can hold the same key, so the two are joined before SetPadKey.
  void PadAxes() {
    if (!pad) return;
    auto axis = [&](SDL_GameControllerAxis a) { return float(SDL_GameControllerGetAxis(pad, a)) / 32767.0f; };
    const float lx = axis(SDL_CONTROLLER_AXIS_LEFTX), rt = axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT),
                lt = axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT), rx = axis(SDL_CONTROLLER_AXIS_RIGHTX),
                ly = axis(SDL_CONTROLLER_AXIS_LEFTY);
    SetPadKey(KeyCode::LeftArrow, lx < -kPadPress);
    SetPadKey(KeyCode::RightArrow, lx > kPadPress);
    SetPadKey(KeyCode::UpArrow, rt > kPadPress || ly < -kPadPress);
    SetPadKey(KeyCode::DownArrow, lt > kPadPress || ly > kPadPress);
    // The right stick tilts the phone the game thinks it is on.
    InputFeed::SetTilt(std::abs(rx) > 0.1f ? rx : 0.0f);
  }
};

void Window::Impl::Stage::Render() { m->Render(); }

Window::Window() : impl_(std::make_unique<Impl>()) {}
Window::~Window() { Close(); }

// Tries SDL's video start and undoes it, so a successful probe leaves the subsystem as it was. An
// empty display variable counts as unset.
bool Window::DisplayAvailable(std::string* why) {
  const char* d = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  if ((!d || !*d) && (!w || !*w)) {
    if (why) *why = "no DISPLAY or WAYLAND_DISPLAY is set";
    return false;
  }
  // Already running, so there is nothing to try.
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (why) *why = std::string("SDL video: ") + SDL_GetError();
    return false;
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return true;
}

bool Window::isOpen() const { return impl_->window != nullptr; }

// Any earlier window is closed first. On failure, error is filled before the clean-up, since the
// SDL calls in Close could replace SDL's own error text.
bool Window::Open(const WindowOptions& o, std::string& error) {
  Close();
  Impl& m = *impl_;
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
    error = std::string("SDL: ") + SDL_GetError();
    return false;
  }
  // SDL reads these attributes when the window and context are created, so they must be set before
  // both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | (o.resizable ? SDL_WINDOW_RESIZABLE : 0);
  // A negative x or y centres the window on that axis alone.
  m.window = SDL_CreateWindow(o.title.c_str(), o.x < 0 ? int(SDL_WINDOWPOS_CENTERED) : o.x,
                              o.y < 0 ? int(SDL_WINDOWPOS_CENTERED) : o.y, o.width, o.height, flags);
  if (!m.window) {
    error = std::string("SDL window: ") + SDL_GetError();
    // Done here because Close quits the subsystems only when a window exists.
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
    return false;
  }
  m.gl = SDL_GL_CreateContext(m.window);
  if (!m.gl) {
    error = std::string("OpenGL 3.3 core context: ") + SDL_GetError();
    Close();
    return false;
  }
  SDL_GL_MakeCurrent(m.window, m.gl);
  // True only when the options and quality settings ask for it and the driver accepts the
  // interval. Otherwise Render paces the frames itself.
  m.vsync = o.vsync && QualitySettings::vSyncCount > 0 && SDL_GL_SetSwapInterval(1) == 0;
  if (!m.vsync) SDL_GL_SetSwapInterval(0);
  m.scene = std::make_unique<GlRenderer>();
  m.ui = std::make_unique<UiRenderer>();
  if (!m.scene->Init(error)) {
    Close();
    return false;
  }
  std::string uiError;
  // The UI renderer is given the scene renderer's textures, so the scene is initialised first and
  // released last.
  if (!m.ui->Init(&m.scene->textures(), uiError)) {
    error = uiError;
    Close();
    return false;
  }
  // Init can succeed and still leave a message; that is a warning, not a reason to refuse the
  // window.
  if (!uiError.empty()) Log::Warning("window: " + uiError);
  m.target = std::make_unique<FrameTarget>();
  // The offscreen target is optional: without it DrawScene renders directly into the window.
  if (std::string targetError; !m.target->Init(targetError)) {
    Log::Warning("window: " + targetError);
    m.target.reset();
  }
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;  // nothing written beside the game
  m.imgui = ImGui_ImplSDL2_InitForOpenGL(m.window, m.gl) && ImGui_ImplOpenGL3_Init("#version 330 core");
  if (!m.imgui) Log::Warning("window: the developer overlay did not start");
  SystemInfo::graphicsDeviceType = GraphicsDeviceType::OpenGLCore;
  // The builder borrows these from Impl, so they are filled and cleared there without hooking them
  // up again.
  m.builder.poses = &m.poses;
  m.builder.terrain = &m.terrain;
  m.builder.particles = &m.particles;
  auto ground = std::make_shared<Material>("Standard");
  ground->name = "Terrain (default)";
  ground->SetColor(Color(0.42f, 0.47f, 0.30f));
  m.builder.terrainMaterial = ground;
  m.SyncScreen();
  World& w = World::Get();
  m.stage.m = &m;
  // Hooked last, so an Open that failed earlier leaves no stage behind in the world.
  w.stages.renderer = &m.stage;
  // Takes the first game controller found; one plugged in later is picked up in PumpEvents while
  // none is open.
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_IsGameController(i) && !m.pad) m.pad = SDL_GameControllerOpen(i);
  return true;
}

// Can be called repeatedly and on a half-built window, as each handle is checked before release.
// Order matters: GL objects go before the context, the context before the window.
void Window::Close() {
  Impl& m = *impl_;
  World& w = World::Get();
  // Unhooks only its own stage, so a renderer installed by someone else stays in place.
  if (w.stages.renderer == &m.stage) w.stages.renderer = nullptr;
  // GL objects go while their context is current.
  if (m.gl) SDL_GL_MakeCurrent(m.window, m.gl);
  if (ImGui::GetCurrentContext()) {
    if (m.imgui) {
      ImGui_ImplOpenGL3_Shutdown();
      ImGui_ImplSDL2_Shutdown();
    }
    ImGui::DestroyContext();
  }
  m.imgui = m.overlay = false;
  m.target.reset();
  m.ui.reset();
  m.scene.reset();
  m.poses.Clear();
  m.terrain.Clear();
  m.particles.Clear();
  if (m.pad) SDL_GameControllerClose(m.pad);
  m.pad = nullptr;
  if (m.gl) SDL_GL_DeleteContext(m.gl);
  m.gl = nullptr;
  if (m.window) {
    SDL_DestroyWindow(m.window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
  }
  m.window = nullptr;
}

// Drains the whole queue even after a close request, then reads the pad. With no window it returns
// false without asking the world to quit.
bool Window::PumpEvents() {
  Impl& m = *impl_;
  if (!m.window) return false;
  bool open = true;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (m.imgui && m.overlay) ImGui_ImplSDL2_ProcessEvent(&e);
    if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_F3) m.overlay = !m.overlay;
    if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_F2 && DebugConsole::started())
      DebugConsole::SetVisible(!DebugConsole::visible());
    switch (e.type) {
      case SDL_QUIT: open = false; break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) m.SyncScreen();
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          // Releases that happen while another window has focus do not arrive here, so held keys
          // and pointers are let go now. Clearing padKeys as well keeps it in step, so a stick
          // still pushed counts as a new press.
          InputFeed::ReleaseAll();
          PointerRouter::Reset();
          Mouse::Reset();
          m.padKeys.clear();
        }
        break;
      case SDL_TEXTINPUT:
        // Typed characters arrive as text events, already shaped by the keyboard layout; the key
        // events below handle only editing keys for a field.
        if (InputField* f = InputField::Focused()) f->Type(e.text.text);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        // A text field with the keyboard takes the keys; a car does not drive off.
        if (InputField* f = InputField::Focused()) {
          // Checked ahead of the repeat filter, so holding Backspace goes on deleting.
          if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_BACKSPACE) f->Backspace();
          if (e.type == SDL_KEYDOWN && (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER ||
                                        e.key.keysym.sym == SDLK_ESCAPE)) {
            f->EndEdit();
            InputField::ClearFocus();
          }
          break;
        }
        if (e.key.repeat) break;
        const bool down = e.type == SDL_KEYDOWN;
        const KeyCode k = FromSdl(e.key.keysym.sym);
        if (k != KeyCode::None) InputFeed::SetKey(k, down);
        // Q and E tilt the phone left and right.
        if (e.key.keysym.sym == SDLK_q) InputFeed::SetTilt(down ? -0.5f : 0.0f);
        if (e.key.keysym.sym == SDLK_e) InputFeed::SetTilt(down ? 0.5f : 0.0f);
        break;
      }
      case SDL_MOUSEMOTION: {
        // SDL also sends mouse events for touches. The finger events below handle those, so these
        // copies are dropped to avoid counting a touch twice.
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        Mouse::Move(m.ToScreen(e.motion.x, e.motion.y));
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        // Left is 0, right is 1 and any other button is 2, matching PushMouseButton.
        const int b = e.button.button == SDL_BUTTON_LEFT ? 0 : (e.button.button == SDL_BUTTON_RIGHT ? 1 : 2);
        Mouse::Button(b, e.type == SDL_MOUSEBUTTONDOWN, m.ToScreen(e.button.x, e.button.y));
        break;
      }
      case SDL_MOUSEWHEEL: InputFeed::AddMouseScroll({float(e.wheel.x), float(e.wheel.y)}); break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        int dw = 0, dh = 0;
        m.DrawableSize(dw, dh);
        // SDL gives finger positions as 0..1 shares from the top left, hence the scaling and the
        // flipped y.
        const Vector2 p{e.tfinger.x * float(dw), (1 - e.tfinger.y) * float(dh)};
        if (e.type == SDL_FINGERDOWN) {
          int id = 1;
          // Finds the lowest free id: with 1 and 3 in use, a new finger gets 2. Ids return to use
          // once their finger lifts.
          for (bool taken = true; taken; ++id) {
            taken = false;
            for (auto& [k, v] : m.fingers) taken = taken || v == id;
            if (!taken) break;
          }
          m.fingers[e.tfinger.fingerId] = id;
          Finger::Down(id, p);
        } else {
          auto it = m.fingers.find(e.tfinger.fingerId);
          // Motion or release of a finger whose press was not seen has no id and is ignored.
          if (it == m.fingers.end()) break;
          if (e.type == SDL_FINGERMOTION) {
            Finger::Move(it->second, p);
          } else {
            Finger::Up(it->second, p);
            m.fingers.erase(it);
          }
        }
        break;
      }
      case SDL_CONTROLLERDEVICEADDED:
        // For an added device, which is a device index; for a removed one it is an instance id,
        // hence the different check below.
        if (!m.pad) m.pad = SDL_GameControllerOpen(e.cdevice.which);
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        if (m.pad && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(m.pad)) == e.cdevice.which) {
          SDL_GameControllerClose(m.pad);
          m.pad = nullptr;
          // No further axis readings will come from this pad, so the keys its sticks hold are
          // released here.
          for (auto& [k, held] : m.padKeys)
            if (held) InputFeed::SetKey(k, false);
          m.padKeys.clear();
        }
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP: {
        const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
        KeyCode k = KeyCode::None;
        switch (e.cbutton.button) {
          case SDL_CONTROLLER_BUTTON_A: k = KeyCode::Space; break;      // handbrake
          case SDL_CONTROLLER_BUTTON_Y: k = KeyCode::C; break;          // camera
          case SDL_CONTROLLER_BUTTON_START: k = KeyCode::Escape; break;
          case SDL_CONTROLLER_BUTTON_DPAD_LEFT: k = KeyCode::LeftArrow; break;
          case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: k = KeyCode::RightArrow; break;
          case SDL_CONTROLLER_BUTTON_DPAD_UP: k = KeyCode::UpArrow; break;
          case SDL_CONTROLLER_BUTTON_DPAD_DOWN: k = KeyCode::DownArrow; break;
          default: break;
        }
        if (k != KeyCode::None) InputFeed::SetKey(k, down);
        break;
      }
      default: break;
    }
  }
  // Read once after the queue is empty, when SDL's axis values are up to date.
  m.PadAxes();
  if (!open) World::Get().quitRequested = true;
  return open;
}

void Window::SetCaptureEveryFrame(bool on) { impl_->captureAll = on; }
// Refers to the live buffer, which the next read-back overwrites. Turning capture off leaves the
// last pixels in place.
const std::vector<uint8_t>& Window::lastFrame() const { return impl_->frame; }
int Window::frameWidth() const { return impl_->fw; }
int Window::frameHeight() const { return impl_->fh; }

// Positions outside the frame are clamped to its edge; with no frame the result is clear. Rows are
// stored from the top, so in a 100x50 frame (3, 0) lies at byte (49 * 100 + 3) * 4 = 19612.
Color Window::PixelAt(int x, int y) const {
  const Impl& m = *impl_;
  if (m.frame.empty()) return Color::clear;
  x = std::clamp(x, 0, m.fw - 1);
  y = std::clamp(y, 0, m.fh - 1);
  const uint8_t* p = &m.frame[(size_t(m.fh - 1 - y) * size_t(m.fw) + size_t(x)) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
}

// Draws without swapping or advancing particles, and leaves out the overlay. The pixels also
// replace lastFrame.
bool Window::SaveScreenshot(const std::string& path, std::string& error) {
  Impl& m = *impl_;
  if (!m.window) {
    error = "no window is open";
    return false;
  }
  m.DrawScene();
  m.ReadBack();
  return m.WriteFrame(path, error);
}

void Window::RequestScreenshot(const std::string& path) { impl_->pendingShots.push_back(path); }

// The inverse of ToScreen: with a 1280x720 window and a 2560x1440 drawable, (1, 1439) goes back to
// (0, 0). The event takes effect at the next PumpEvents.
void Window::PushMouseMove(const Vector2& screen) {
  Impl& m = *impl_;
  if (!m.window) return;
  int ww = 1, wh = 1, dw = 1, dh = 1;
  SDL_GetWindowSize(m.window, &ww, &wh);
  m.DrawableSize(dw, dh);
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = SDL_GetWindowID(m.window);
  e.motion.x = int(screen.x * float(ww) / float(dw));
  e.motion.y = wh - 1 - int(screen.y * float(wh) / float(dh));
  SDL_PushEvent(&e);
}

void Window::PushMouseButton(const Vector2& screen, bool down, int button) {
  Impl& m = *impl_;
  if (!m.window) return;
  // Queues a move to the same place first, so the pointer is already there when the button event
  // is handled.
  PushMouseMove(screen);
  int ww = 1, wh = 1, dw = 1, dh = 1;
  SDL_GetWindowSize(m.window, &ww, &wh);
  m.DrawableSize(dw, dh);
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = SDL_GetWindowID(m.window);
  e.button.button = Uint8(button == 0 ? SDL_BUTTON_LEFT : (button == 1 ? SDL_BUTTON_RIGHT : SDL_BUTTON_MIDDLE));
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = int(screen.x * float(ww) / float(dw));
  e.button.y = wh - 1 - int(screen.y * float(wh) / float(dh));
  SDL_PushEvent(&e);
}

// The zeroed event has no repeat flag, so PumpEvents handles it as a fresh press or release.
void Window::PushKey(KeyCode key, bool down) {
  Impl& m = *impl_;
  if (!m.window) return;
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = SDL_GetWindowID(m.window);
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = ToSdl(key);
  e.key.keysym.scancode = SDL_GetScancodeFromKey(e.key.keysym.sym);
  SDL_PushEvent(&e);
}

void Window::Resize(int width, int height) {
  if (impl_->window) SDL_SetWindowSize(impl_->window, width, height);
}

FrameFigures Window::lastFigures() const { return impl_->figures; }

}  // namespace eng::win
