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
};

// Pointer presses as the event system delivers them: the object hit at the
// press gets down and, on release, up; a click follows when the release is
// over the same object.
struct PointerRouter {
  static void Down(int pointerId, const Vector2& screen);
  static void Move(int pointerId, const Vector2& screen);
  static void Up(int pointerId, const Vector2& screen);
  // Forgets pointers in flight (focus lost, scene change).
  static void Reset();
};

}  // namespace eng

namespace eng {
// Anchors a panel to a rectangle of the screen (pixels from the bottom
// left), as a safe-area fitter does: the anchors become the rectangle's
// share of the screen and the offsets zero.
void FitToScreenRect(RectTransform& rt, const Rect& screenPixels);
}  // namespace eng
