#pragma once
// Input as the game reads it: touches, keys, mouse, named axes and device
// tilt. The windowed front-end and the headless runner write into InputFeed;
// each frame, at the frame's input stage, the feed is sampled into what Input
// answers for the whole frame.
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/mathf.h"

namespace eng {

// Enum name, then the lower-case name Input::GetKey(string) takes.
#define ENG_KEYCODES(X)                                                                              \
  X(None, "none") X(Backspace, "backspace") X(Tab, "tab") X(Return, "return") X(Escape, "escape")    \
  X(Space, "space") X(Delete, "delete") X(Insert, "insert") X(Home, "home") X(End, "end")            \
  X(PageUp, "page up") X(PageDown, "page down") X(UpArrow, "up") X(DownArrow, "down")                \
  X(RightArrow, "right") X(LeftArrow, "left") X(LeftShift, "left shift") X(RightShift, "right shift") \
  X(LeftControl, "left ctrl") X(RightControl, "right ctrl") X(LeftAlt, "left alt")                   \
  X(RightAlt, "right alt") X(KeypadEnter, "enter")                                                   \
  X(Alpha0, "0") X(Alpha1, "1") X(Alpha2, "2") X(Alpha3, "3") X(Alpha4, "4") X(Alpha5, "5")          \
  X(Alpha6, "6") X(Alpha7, "7") X(Alpha8, "8") X(Alpha9, "9")                                        \
  X(A, "a") X(B, "b") X(C, "c") X(D, "d") X(E, "e") X(F, "f") X(G, "g") X(H, "h") X(I, "i")          \
  X(J, "j") X(K, "k") X(L, "l") X(M, "m") X(N, "n") X(O, "o") X(P, "p") X(Q, "q") X(R, "r")          \
  X(S, "s") X(T, "t") X(U, "u") X(V, "v") X(W, "w") X(X, "x") X(Y, "y") X(Z, "z")                    \
  X(F1, "f1") X(F2, "f2") X(F3, "f3") X(F4, "f4") X(F5, "f5") X(F6, "f6") X(F7, "f7") X(F8, "f8")    \
  X(F9, "f9") X(F10, "f10") X(F11, "f11") X(F12, "f12")                                              \
  X(Mouse0, "mouse 0") X(Mouse1, "mouse 1") X(Mouse2, "mouse 2")

enum class KeyCode {
#define ENG_KEY_ENUM(e, s) e,
  ENG_KEYCODES(ENG_KEY_ENUM)
#undef ENG_KEY_ENUM
      Count
};

// Either spelling ("left shift" or "LeftShift"), any case; None if unknown.
KeyCode KeyFromName(std::string_view name);
const char* KeyName(KeyCode k);  // the lower-case input name

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vector2 position{0, 0};       // pixels from the bottom left
  Vector2 deltaPosition{0, 0};  // since the last frame
  float deltaTime = 0;
  int tapCount = 1;
  TouchPhase phase = TouchPhase::Began;
};

struct Input {
  static int touchCount();
  // The i-th touch of this frame; a default touch (and an error) out of range.
  static Touch GetTouch(int i);
  static const std::vector<Touch>& touches();

  static bool GetKey(KeyCode k);
  static bool GetKeyDown(KeyCode k);
  static bool GetKeyUp(KeyCode k);
  // An unknown name logs an error and reads false.
  static bool GetKey(std::string_view name);
  static bool GetKeyDown(std::string_view name);
  static bool GetKeyUp(std::string_view name);
  static bool anyKey();
  static bool anyKeyDown();

  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static Vector3 mousePosition();
  static Vector2 mouseScrollDelta();

  // Named axes from the input map, smoothed by gravity and sensitivity;
  // -1..1. An axis not in the map logs an error (once) and reads 0.
  static float GetAxis(std::string_view axis);
  // -1, 0 or 1 straight from the keys.
  static float GetAxisRaw(std::string_view axis);
  // An axis's positive keys as a button.
  static bool GetButton(std::string_view axis);
  static bool GetButtonDown(std::string_view axis);
  static bool GetButtonUp(std::string_view axis);

  // Device tilt in g; zero on a desktop.
  static Vector3 acceleration();

  // Reads an input map: {"axes": [{"name", "positive": [keys], "negative":
  // [keys], "gravity", "sensitivity", "dead", "snap", "invert"}]}. On error
  // the current map stays and `error` says what is wrong.
  static bool LoadMap(const std::string& file, std::string* error);
  // The desktop keyboard map built in (the same as assets/input.json).
  static void UseDefaultMap();
  static std::vector<std::string> axisNames();

  // Called by the frame at the frame's input stage; tests need not call it.
  static void Sample();
};

// What the devices report; sampled once per frame.
struct InputFeed {
  // False for an unknown key name.
  static bool SetKey(std::string_view name, bool down);
  static void SetKey(KeyCode k, bool down);
  static void SetMouseButton(int button, bool down);
  static void SetMousePosition(const Vector2& p);
  static void AddMouseScroll(const Vector2& d);
  static void SetTilt(float x);
  static void SetAcceleration(const Vector3& a);

  // A touch that begins and ends between two frames is still seen as Began,
  // then Ended on the next frame.
  static void TouchBegin(int fingerId, const Vector2& position);
  static void TouchMove(int fingerId, const Vector2& position);
  static void TouchEnd(int fingerId);
  static void TouchCancel(int fingerId);
  // Releases every key, button and touch (window focus lost).
  static void ReleaseAll();
};

}  // namespace eng
