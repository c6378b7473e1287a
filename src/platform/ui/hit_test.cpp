#include "platform/ui/hit_test.h"

#include <algorithm>
#include <map>

#include "platform/core/statics.h"
#include "platform/core/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/ui.h"

namespace eng {
namespace {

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

struct Pressed {
  Ref<GameObject> target;
  Vector2 last{0, 0};
};
std::map<int, Pressed>& Pointers() {
  static std::map<int, Pressed> p;
  return p;
}
ENG_STATIC_RESET([] { Pointers().clear(); });

}  // namespace

void UIRaycast::CollectGraphics(std::vector<Graphic*>& out) {
  out.clear();
  std::vector<Canvas*> roots;
  for (Canvas* cv : FindObjectsOfType<Canvas>())
    if (cv->enabled() && cv->isRootCanvas() && cv->renderMode != RenderMode::WorldSpace) roots.push_back(cv);
  std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  for (Canvas* cv : roots)
    if (cv->gameObject()->activeInHierarchy()) Walk(cv->gameObject(), out);
}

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
      out = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    } else {
      out = r;
      clipped = true;
    }
  }
  return clipped;
}

GameObject* UIRaycast::HitTest(const Vector2& screen) {
  std::vector<Graphic*> gs;
  CollectGraphics(gs);
  for (auto it = gs.rbegin(); it != gs.rend(); ++it) {
    Graphic* g = *it;
    if (!g->raycastTarget) continue;
    GameObject* go = g->gameObject();
    auto* rt = go->GetComponent<RectTransform>();
    if (!rt || !rt->screenRect().Contains(screen)) continue;
    if (Rect clip; ClipRect(g, clip) && !clip.Contains(screen)) continue;
    if (!UI::GroupsBlockRaycasts(go)) continue;
    for (Transform* t = go->transform(); t; t = t->parent()) {
      if (HasHandler(t->gameObject())) return t->gameObject();
      if (t->gameObject()->GetComponent<Canvas>() && t->gameObject()->GetComponent<Canvas>()->isRootCanvas()) break;
    }
    return nullptr;
  }
  return nullptr;
}

void PointerRouter::Down(int id, const Vector2& screen) {
  GameObject* hit = UIRaycast::HitTest(screen);
  Pointers()[id] = {hit, screen};
  if (hit) UI::PointerDown(hit, id);
}

void PointerRouter::Move(int id, const Vector2& screen) {
  auto it = Pointers().find(id);
  if (it == Pointers().end()) return;
  Vector2 d = screen - it->second.last;
  it->second.last = screen;
  if (GameObject* t = it->second.target.get(); t && (d.x != 0 || d.y != 0)) UI::Drag(t, d, id);
}

void PointerRouter::Up(int id, const Vector2& screen) {
  auto it = Pointers().find(id);
  if (it == Pointers().end()) return;
  GameObject* pressed = it->second.target.get();
  Pointers().erase(it);
  if (!pressed) return;
  UI::PointerUp(pressed, id);
  if (UIRaycast::HitTest(screen) == pressed) UI::PointerClick(pressed, id);
}

void PointerRouter::Reset() { Pointers().clear(); }

}  // namespace eng

namespace eng {
void FitToScreenRect(RectTransform& rt, const Rect& r) {
  const float w = float(std::max(1, Screen::width)), h = float(std::max(1, Screen::height));
  rt.anchorMin = {r.xMin() / w, r.yMin() / h};
  rt.anchorMax = {r.xMax() / w, r.yMax() / h};
  rt.anchoredPosition = {0, 0};
  rt.sizeDelta = {0, 0};
}
}  // namespace eng
