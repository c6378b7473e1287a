#pragma once
// The windowed front-end: an SDL2 window with an OpenGL 3.3 core context. It
// feeds the input and screen models from the window's events and draws the
// scene and the HUD in the frame's render stage. Game code never sees it;
// the runner and the window tests drive it. No SDL or GL header leaks out.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/input/input.h"
#include "platform/math/mathf.h"

namespace eng::win {

struct WindowOptions {
  int width = 1280;
  int height = 720;
  int x = -1, y = -1;  // on the desktop; -1 centres
  std::string title = "Offroad";
  bool vsync = true;
  bool resizable = true;
};

struct FrameFigures {
  int drawCalls = 0;
  long long triangles = 0;
  int visibleRenderers = 0;
  int culledRenderers = 0;
  int uiQuads = 0;
};

class Window {
 public:
  Window();
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Whether a window can be opened here: a display is named and SDL's video
  // starts on it.
  static bool DisplayAvailable(std::string* why = nullptr);

  // Opens the window, makes the GL context, sets the screen model to the
  // drawable size and hooks the world's render and physics stages.
  bool Open(const WindowOptions& options, std::string& error);
  void Close();
  bool isOpen() const;

  // Moves the window's events into the input and screen models, and presses
  // under the pointer into the UI. False once the window was closed.
  bool PumpEvents();

  // Keep every frame's pixels (tests read them back).
  void SetCaptureEveryFrame(bool on);
  // The last frame, read from the back buffer before the swap: RGBA, top row
  // first. Empty before the first captured frame.
  const std::vector<uint8_t>& lastFrame() const;
  int frameWidth() const;
  int frameHeight() const;
  // One pixel of the last frame, x from the left and y from the bottom, as
  // the screen model counts.
  Color PixelAt(int x, int y) const;
  // Draws the current state once more and writes it as PNG.
  bool SaveScreenshot(const std::string& path, std::string& error);
  // Writes a PNG after the next drawn frame.
  void RequestScreenshot(const std::string& path);

  // Input pushed through SDL's event queue, as the devices would send it;
  // positions in screen pixels from the bottom left.
  void PushMouseMove(const Vector2& screen);
  void PushMouseButton(const Vector2& screen, bool down, int button = 0);
  void PushKey(KeyCode key, bool down);

  // Asks for a new window size; the screen model follows once the window
  // reports it (PumpEvents).
  void Resize(int width, int height);

  FrameFigures lastFigures() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng::win
