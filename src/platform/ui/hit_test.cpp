/*
 * Finds which UI object lies under a screen point and turns finger and mouse input into pointer
 * events on it. Mouse feeds Finger as finger 0, Finger updates the input state and then
 * PointerRouter, and the router picks a target through UIRaycast at the press. That target stays
 * in a map keyed by pointer id until the release, so moves go to the object pressed, wherever the
 * pointer has gone since.
 */
#include "platform/ui/hit_test.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/core/statics.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/ui.h"

namespace eng {
namespace {

// Adds an object's graphics before its children's, so children come later and lie on top. An
// inactive object or a disabled canvas cuts off its whole subtree.
void Walk(GameObject* go, std::vector<Graphic*>& out) {
  if (go->IsDestroying() || !go->activeSelf()) return;
  if (auto* cv = go->GetComponent<Canvas>(); cv && !cv->enabled()) return;
  for (auto& c : go->components())
    if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->enabled() && !g->IsDestroying()) out.push_back(g);
  for (Transform* t : go->transform()->children()) Walk(t->gameObject(), out);
}

bool HasHandler(GameObject* go) {
  for (auto& c : go->components())
    if (!c->IsDestroying() && c->enabled() && dynamic_cast<PointerHandler*>(c.get())) return true;
  return false;
}

struct PressState {
  Ref<GameObject> target;
  Vector2 press{0, 0}, last{0, 0};
  bool dragging = false;
};
std::map<int, PressState>& Pointers() {
  static std::map<int, PressState> p;
  return p;
}
ENG_STATIC_RESET([] { Pointers().clear(); });

}  // namespace

void UIRaycast::CollectGraphics(std::vector<Graphic*>& out) {
  out.clear();
  std::vector<Canvas*> roots;
  // Nested canvases are left out here because Walk reaches them through their root; listing them
  // too would collect their graphics twice.
  for (Canvas* cv : FindObjectsOfType<Canvas>())
    if (cv->enabled() && cv->isRootCanvas() && cv->renderMode != RenderMode::WorldSpace) roots.push_back(cv);
  std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  // Walk tests activeSelf from the canvas downwards, so inactive ancestors of the canvas have to
  // be caught here.
  for (Canvas* cv : roots)
    if (cv->gameObject()->activeInHierarchy()) Walk(cv->gameObject(), out);
}

// Intersects the ports of all scroll views above the graphic. The climb starts at the parent, so a
// graphic on the scroll view's own object is not clipped by it. On false, out is left untouched.
bool UIRaycast::ClipRect(const Graphic* g, Rect& out) {
  bool clipped = false;
  for (Transform* t = g->transform()->parent(); t; t = t->parent()) {
    auto* sr = t->gameObject()->GetComponent<ScrollRect>();
    if (!sr) continue;
    RectTransform* port = sr->viewport ? sr->viewport.get() : t->gameObject()->GetComponent<RectTransform>();
    if (!port) continue;
    Rect r = port->screenRect();
    if (clipped) {
      float x0 = std::max(out.x, r.x), y0 = std::max(out.y, r.y);
      float x1 = std::min(out.xMax(), r.xMax()), y1 = std::min(out.yMax(), r.yMax());
      // Ports that do not meet give an empty rectangle rather than a negative size: x spans 0 to
      // 100 and 150 to 200 give x0 = 150, x1 = 100 and width 0.
      out = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    } else {
      out = r;
      clipped = true;
    }
  }
  return clipped;
}

Graphic* UIRaycast::TopGraphicAt(const Vector2& screen) {
  std::vector<Graphic*> gs;
  CollectGraphics(gs);
  // The list runs back to front, so the first match from its end is the topmost.
  for (auto it = gs.rbegin(); it != gs.rend(); ++it) {
    Graphic* g = *it;
    if (!g->raycastTarget) continue;
    GameObject* go = g->gameObject();
    auto* rt = go->GetComponent<RectTransform>();
    if (!rt || !rt->ContainsScreenPoint(screen)) continue;
    if (Rect clip; ClipRect(g, clip) && !clip.Contains(screen)) continue;
    if (!UI::GroupsBlockRaycasts(go)) continue;
    return g;
  }
  return nullptr;
}

GameObject* UIRaycast::HitTest(const Vector2& screen) {
  Graphic* g = TopGraphicAt(screen);
  if (!g) return nullptr;
  // The handler test comes before the root canvas test, so a handler on the root canvas itself
  // still counts.
  for (Transform* t = g->transform(); t; t = t->parent()) {
    if (HasHandler(t->gameObject())) return t->gameObject();
    if (auto* cv = t->gameObject()->GetComponent<Canvas>(); cv && cv->isRootCanvas()) break;
  }
  return nullptr;
}

namespace {
PointerEventData EventOf(int id, const PressState& p, const Vector2& at, const Vector2& delta) {
  PointerEventData e;
  e.pointerId = id;
  e.position = at;
  e.pressPosition = p.press;
  e.delta = delta;
  return e;
}
}  // namespace

void PointerRouter::Down(int id, const Vector2& screen) {
  GameObject* hit = UIRaycast::HitTest(screen);
  // The press is stored even when nothing is hit, with a null target, and before the event goes
  // out, so a handler can already see it through Pressed.
  PressState& p = Pointers()[id] = {hit, screen, screen, false};
  if (hit) UI::SendPointer(hit, PointerEvent::Down, EventOf(id, p, screen, {0, 0}));
}

void PointerRouter::Move(int id, const Vector2& screen) {
  auto it = Pointers().find(id);
  if (it == Pointers().end()) return;
  PressState& p = it->second;
  const Vector2 d = screen - p.last;
  // A report without movement must not begin a drag.
  if (d.x == 0 && d.y == 0) return;
  p.last = screen;
  GameObject* t = p.target.get();
  if (!t) return;
  const PointerEventData e = EventOf(id, p, screen, d);
  if (!p.dragging) {
    p.dragging = true;
    UI::SendPointer(t, PointerEvent::BeginDrag, e);
  }
  // A handler may end the press (a panel closes); the drag then stops.
  if (p.target) UI::SendPointer(t, PointerEvent::Drag, e);
}

void PointerRouter::Up(int id, const Vector2& screen) {
  auto it = Pointers().find(id);
  if (it == Pointers().end()) return;
  // The press is copied and erased before any event is sent, so during these handlers Pressed
  // gives null, and a new press they start under the same id is kept.
  const PressState p = it->second;
  Pointers().erase(it);
  GameObject* pressed = p.target.get();
  if (!pressed) return;
  const PointerEventData e = EventOf(id, p, screen, screen - p.last);
  UI::SendPointer(pressed, PointerEvent::Up, e);
  // The hit test runs after the up handlers, so whatever they hide or move decides the click. A
  // drag released over the same object is still a click, sent before the end of the drag.
  if (p.target && UIRaycast::HitTest(screen) == pressed) UI::SendPointer(pressed, PointerEvent::Click, e);
  if (p.target && p.dragging) UI::SendPointer(pressed, PointerEvent::EndDrag, e);
}

void PointerRouter::Reset() { Pointers().clear(); }

GameObject* PointerRouter::Pressed(int id) {
  auto it = Pointers().find(id);
  return it == Pointers().end() ? nullptr : it->second.target.get();
}

void Finger::Down(int id, const Vector2& screen) {
  InputFeed::TouchBegin(id, screen);
  PointerRouter::Down(id, screen);
}

void Finger::Move(int id, const Vector2& screen) {
  InputFeed::TouchMove(id, screen);
  PointerRouter::Move(id, screen);
}

void Finger::Up(int id, const Vector2& screen) {
  // Moves the touch to the release point first, so that it ends there and not at the last reported
  // move.
  InputFeed::TouchMove(id, screen);
  InputFeed::TouchEnd(id);
  PointerRouter::Up(id, screen);
}

namespace {
bool& MouseFingerDown() {
  static bool down = false;
  return down;
}
}  // namespace

void Mouse::Move(const Vector2& screen) {
  InputFeed::SetMousePosition(screen);
  if (MouseFingerDown()) Finger::Move(0, screen);
}

void Mouse::Button(int button, bool down, const Vector2& screen) {
  InputFeed::SetMousePosition(screen);
  InputFeed::SetMouseButton(button, down);
  // Repeated reports of the same state stop here, so one hold of the left button gives one press
  // and one release.
  if (button != 0 || down == MouseFingerDown()) return;
  MouseFingerDown() = down;
  if (down) Finger::Down(0, screen);
  else Finger::Up(0, screen);
}

void Mouse::Reset() { MouseFingerDown() = false; }

// On a screen 100 high, pixel (0, 0) becomes (0.5, 99.5), and ScreenToPixel floors that back to
// (0, 0).
Vector2 PixelToScreen(int x, int y) { return {float(x) + 0.5f, float(Screen::height - y) - 0.5f}; }

void ScreenToPixel(const Vector2& p, int& x, int& y) {
  x = int(std::floor(p.x));
  y = int(std::floor(float(Screen::height) - p.y));
}

}  // namespace eng

namespace eng {
void FitToScreenRect(RectTransform& rt, const Rect& r) {
  // At least 1 each way, so a screen without a size cannot divide by zero. On a width of 1000, a
  // rectangle from 100 to 900 gets anchors 0.1 and 0.9.
  const float w = float(std::max(1, Screen::width)), h = float(std::max(1, Screen::height));
  rt.anchorMin = {r.xMin() / w, r.yMin() / h};
  rt.anchorMax = {r.xMax() / w, r.yMax() / h};
  rt.anchoredPosition = {0, 0};
  rt.sizeDelta = {0, 0};
}
}  // namespace eng
