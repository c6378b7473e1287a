#pragma once
// Screen and application facts the game reads, and the few it writes.
// Headless they are plain values; the windowed front-end keeps them true.
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/mathf.h"

namespace eng {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
  float xMin() const { return x; }
  float yMin() const { return y; }
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  Vector2 position() const { return {x, y}; }
  Vector2 size() const { return {width, height}; }
  Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool Contains(const Vector2& p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct SleepTimeout {
  static constexpr int NeverSleep = -1;
  static constexpr int SystemSetting = -2;
};

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

// Screen's values with every default, written once: a reset is
// `Screen::state = {}`.
struct ScreenState {
  int width = 1920;
  int height = 1080;
  float dpi = 96;
  int sleepTimeout = SleepTimeout::SystemSetting;
  ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;
  bool fullScreen = false;
};

struct Screen {
  static inline ScreenState state;
  static inline int& width = state.width;
  static inline int& height = state.height;
  static inline float& dpi = state.dpi;
  static inline int& sleepTimeout = state.sleepTimeout;
  static inline ScreenOrientation& orientation = state.orientation;
  static inline bool& fullScreen = state.fullScreen;

  // The whole screen unless a device notch or bar was declared.
  static Rect safeArea();
  static void SetSafeArea(const Rect& r);
  static void ClearSafeArea();
  // Resizes the screen; a declared safe area is kept.
  static void SetResolution(int w, int h, bool fullscreen = false);
  static float aspect() { return height > 0 ? float(width) / float(height) : 1.0f; }
};

enum class RuntimePlatform { LinuxPlayer, LinuxEditor, Android, IPhonePlayer, WindowsPlayer, OSXPlayer };

// Application's values with every default, written once: a reset is
// `Application::state = {}`.
struct ApplicationState {
  int targetFrameRate = -1;  // -1: the platform's default
  std::string identifier = "com.offroad.game";
  std::string version = "1.0";
  std::string productName = "Offroad";
  std::string companyName = "Offroad";
  RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
  bool isPlaying = true;
  bool isMobilePlatform = false;
  bool runInBackground = false;
  std::vector<std::string> openedURLs;
};

struct Application {
  static inline ApplicationState state;
  static inline int& targetFrameRate = state.targetFrameRate;
  static inline std::string& identifier = state.identifier;
  static inline std::string& version = state.version;
  static inline std::string& productName = state.productName;
  static inline std::string& companyName = state.companyName;
  static inline RuntimePlatform& platform = state.platform;
  static inline bool& isPlaying = state.isPlaying;
  static inline bool& isMobilePlatform = state.isMobilePlatform;
  static inline bool& runInBackground = state.runInBackground;

  // Recorded, never opened: the stand-in has no browser to hand them to.
  static inline std::vector<std::string>& openedURLs = state.openedURLs;
  static void OpenURL(std::string_view url);
  // Asks the frame to stop (the runner and the window honour it).
  static void Quit();
};

}  // namespace eng
