#pragma once
// Screen-space picking for the UI: which graphic a pointer is over, and the
// press, release and click a finger or the mouse delivers there. A click at a
// point presses exactly what UI::Tap presses on that object.
#include <vector>

#include "platform/math/mathf.h"

namespace eng {

class GameObject;
class Graphic;
class RectTransform;
struct Rect;

struct UIRaycast {
  // Graphics of shown screen-space canvases in drawing order, back to front:
  // root canvases by sorting order (ties in scene order), then each canvas's
  // hierarchy depth first, components in order.
  static void CollectGraphics(std::vector<Graphic*>& out);
  // The scroll view port (if any) that clips a graphic, in screen pixels.
  static bool ClipRect(const Graphic* g, Rect& out);
  // The object a pointer at `screen` (pixels from the bottom left) presses:
  // the topmost shown graphic that takes raycasts and is not let through by a
  // canvas group, then the nearest object at or above it with a pointer
  // handler. Null when nothing is hit, or what is hit has no handler (a
  // panel that swallows the press).
  static GameObject* HitTest(const Vector2& screen);
  // The topmost graphic that takes a press at `screen`, handler or not (what
  // covers a point); null when none does.
  static Graphic* TopGraphicAt(const Vector2& screen);
};

// Pointer presses as the event system delivers them: the object hit at the
// press gets down; the first move begins a drag and each move drags it with
// that move's delta; the release gets up, a click when it is over the same
// object, and the end of the drag. Every event carries the point, the press
// point and the delta.
struct PointerRouter {
  static void Down(int pointerId, const Vector2& screen);
  static void Move(int pointerId, const Vector2& screen);
  static void Up(int pointerId, const Vector2& screen);
  // Forgets pointers in flight (focus lost, scene change).
  static void Reset();
  // What the pointer pressed, while it is down (null otherwise).
  static GameObject* Pressed(int pointerId);
};

// A finger (the mouse's left button is finger 0) on the screen: the touch
// the input reads and the press the UI routes, in one call, so the window
// and the headless runner press alike.
struct Finger {
  static void Down(int fingerId, const Vector2& screen);
  static void Move(int fingerId, const Vector2& screen);
  static void Up(int fingerId, const Vector2& screen);
};

// The desktop mouse as the window reports it: the pointer's position and
// buttons for the input, and the left button as finger 0 for the UI, so the
// window and the headless runner's mouse press alike.
struct Mouse {
  static void Move(const Vector2& screen);
  static void Button(int button, bool down, const Vector2& screen);
  // Forgets a held left button without a release (focus lost).
  static void Reset();
};

// Window pixels (x right, y down from the top left, as a mouse reports
// them) and screen points (pixels from the bottom left): a pixel presses at
// its centre.
Vector2 PixelToScreen(int x, int yFromTop);
void ScreenToPixel(const Vector2& screen, int& x, int& yFromTop);

}  // namespace eng

namespace eng {
// Anchors a panel to a rectangle of the screen (pixels from the bottom
// left), as a safe-area fitter does: the anchors become the rectangle's
// share of the screen and the offsets zero.
void FitToScreenRect(RectTransform& rt, const Rect& screenPixels);
}  // namespace eng
