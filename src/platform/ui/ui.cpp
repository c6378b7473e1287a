/*
 * Finds UI objects by path, tells why one cannot be tapped, and delivers pointer events to its
 * handlers. The Find functions resolve a path to one object and then test visibility, the control
 * and its canvas groups, putting the first obstacle in the result. Events pass through Send, which
 * repeats the visibility and raycast tests each time. Nothing here does a hit test, so Tap reaches
 * an object even when another graphic covers it.
 */
#include "platform/ui/ui.h"

#include "platform/core/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"

namespace eng {
namespace {

// Empty parts are kept: "A//B" gives "A", "" and "B", and "A/" ends in an empty part.
// FindObjectsByPath relies on that to refuse such paths. The parts are views into the path, which
// must outlive them.
std::vector<std::string_view> SplitPath(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    parts.push_back(path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return parts;
}

bool Alive(const GameObject* go) { return go && !go->IsDestroying(); }

// The first reason an object is not shown, or empty.
std::string HiddenReason(const GameObject* go) {
  // Climbs from the object itself, so the nearest cause is the one reported.
  for (const Transform* t = go->transform(); t; t = t->parent()) {
    const GameObject* g = t->gameObject();
    if (!g->activeSelf()) return "'" + g->name + "' is inactive";
    if (auto* cv = g->GetComponent<Canvas>(); cv && !cv->enabled()) return "the canvas on '" + g->name + "' is disabled";
  }
  return {};
}

// Runs pass on the enabled canvas groups from the object upwards and stops at the first false.
// With no groups the answer is true.
template <class F>
bool AllGroups(const GameObject* go, F pass) {
  for (const Transform* t = go->transform(); t; t = t->parent()) {
    std::vector<CanvasGroup*> groups;
    t->gameObject()->GetComponents(groups);
    bool stop = false;
    for (CanvasGroup* g : groups) {
      if (!g->enabled()) continue;
      if (!pass(g)) return false;
      // Only noted here, so the other groups on the same object still count before the climb ends.
      stop = stop || g->ignoreParentGroups;
    }
    if (stop) break;
  }
  return true;
}

// Follows the same climb as AllGroups but names the group at fault. Callers that need only
// raycasts pass false and skip the interactable test.
std::string GroupReason(const GameObject* go, bool wantInteractable) {
  for (const Transform* t = go->transform(); t; t = t->parent()) {
    std::vector<CanvasGroup*> groups;
    t->gameObject()->GetComponents(groups);
    bool stop = false;
    for (CanvasGroup* g : groups) {
      if (!g->enabled()) continue;
      if (!g->blocksRaycasts) return "the canvas group on '" + t->gameObject()->name + "' lets taps through";
      if (wantInteractable && !g->interactable)
        return "the canvas group on '" + t->gameObject()->name + "' is not interactable";
      stop = stop || g->ignoreParentGroups;
    }
    if (stop) break;
  }
  return {};
}

// The object is set only when exactly one matches; callers must check ok() before using it.
UITarget ResolveOne(std::string_view path) {
  UITarget r;
  auto found = UI::FindObjectsByPath(path);
  if (found.empty()) {
    r.status = UITargetStatus::Missing;
    r.message = "no object at '" + std::string(path) + "'";
  } else if (found.size() > 1) {
    r.status = UITargetStatus::Ambiguous;
    r.message = std::to_string(found.size()) + " objects at '" + std::string(path) + "'";
  } else {
    r.status = UITargetStatus::Ok;
    r.object = found[0];
  }
  return r;
}

std::vector<PointerHandler*> HandlersOn(GameObject* go) {
  std::vector<PointerHandler*> out;
  for (auto& c : go->components()) {
    if (c->IsDestroying() || !c->enabled()) continue;
    if (auto* h = dynamic_cast<PointerHandler*>(c.get())) out.push_back(h);
  }
  return out;
}

// SendPointer casts a PointerEvent to int and passes it on as one of these, so the two enums must
// keep the same order.
enum Kind { kDown, kUp, kClick, kBeginDrag, kDrag, kEndDrag };

// Stands in for a real pointer: the event lies at the centre of the object's screen rectangle,
// with the press at the same point.
PointerEventData EventAt(GameObject* go, int pointerId) {
  PointerEventData e;
  e.pointerId = pointerId;
  if (auto* rt = go->GetComponent<RectTransform>()) e.position = rt->screenRect().center();
  e.pressPosition = e.position;
  return e;
}


bool Send(GameObject* go, int kind, const PointerEventData& e) {
  using U = UI;
  // Tested for each event, so an object hidden between down and up does not get the up. Whether
  // groups are interactable is not tested here.
  if (!U::IsShown(go) || !U::GroupsBlockRaycasts(go)) return false;
  auto handlers = HandlersOn(go);
  for (PointerHandler* h : handlers) {
    switch (kind) {
      case kDown: h->OnPointerDown(e); break;
      case kUp: h->OnPointerUp(e); break;
      case kClick: h->OnPointerClick(e); break;
      case kBeginDrag: h->OnBeginDrag(e); break;
      case kDrag: h->OnDrag(e); break;
      default: h->OnEndDrag(e); break;
    }
  }
  // Tells whether there were handlers to call, not whether one of them did something.
  return !handlers.empty();
}

}  // namespace

const char* UITargetStatusName(UITargetStatus s) {
  switch (s) {
    case UITargetStatus::Ok: return "ok";
    case UITargetStatus::Missing: return "missing";
    case UITargetStatus::Ambiguous: return "ambiguous";
    case UITargetStatus::Hidden: return "hidden";
    case UITargetStatus::NotInteractable: return "not interactable";
  }
  return "?";
}

// Walks down one level per part, starting from objects without a parent, and keeps every match:
// two roots named "Menu", each with a child "Play", give two results for "Menu/Play". Inactive
// objects are found too, so that callers can report them as hidden.
std::vector<GameObject*> UI::FindObjectsByPath(std::string_view path) {
  std::vector<GameObject*> out;
  auto parts = SplitPath(path);
  for (auto p : parts)
    if (p.empty()) return out;
  std::vector<GameObject*> level;
  for (auto& go : World::Get().objects())
    if (Alive(go.get()) && !go->transform()->parent() && go->name == parts[0]) level.push_back(go.get());
  for (size_t i = 1; i < parts.size() && !level.empty(); ++i) {
    std::vector<GameObject*> next;
    for (GameObject* g : level)
      for (Transform* c : g->transform()->children())
        if (Alive(c->gameObject()) && c->gameObject()->name == parts[i]) next.push_back(c->gameObject());
    level = std::move(next);
  }
  return level;
}

namespace {
// A tap target of type T: the control must be shown, enabled and interactable.
template <class T>
UITarget FindTapTarget(std::string_view path, const char* what) {
  UITarget r = ResolveOne(path);
  if (!r.ok()) return r;
  const std::string p(path);
  T* b = r.object->GetComponent<T>();
  // Missing covers this case as well as an absent object; here the result's object is still set.
  if (!b) {
    r.status = UITargetStatus::Missing;
    r.message = "'" + p + "' has no " + what;
    return r;
  }
  r.button = r.object->GetComponent<Button>();
  // The order decides which reason is given: a control that is both hidden and disabled is
  // reported as hidden.
  if (std::string why = HiddenReason(r.object); !why.empty()) {
    r.status = UITargetStatus::Hidden;
    r.message = "'" + p + "' is hidden: " + why;
  } else if (!b->enabled()) {
    r.status = UITargetStatus::NotInteractable;
    r.message = "'" + p + "': the " + what + " is disabled";
  } else if (!b->interactable) {
    r.status = UITargetStatus::NotInteractable;
    r.message = "'" + p + "': the " + what + " is not interactable";
  } else if (std::string g = GroupReason(r.object, true); !g.empty()) {
    r.status = UITargetStatus::NotInteractable;
    r.message = "'" + p + "': " + g;
  }
  return r;
}
}  // namespace

UITarget UI::FindButtonByPath(std::string_view path) { return FindTapTarget<Button>(path, "Button"); }
UITarget UI::FindControlByPath(std::string_view path) { return FindTapTarget<Selectable>(path, "control"); }

UITarget UI::FindPointerTargetByPath(std::string_view path) {
  UITarget r = ResolveOne(path);
  if (!r.ok()) return r;
  const std::string p(path);
  r.button = r.object->GetComponent<Button>();
  if (HandlersOn(r.object).empty()) {
    bool any = false;
    // Looks again without the enabled test, to tell handlers that are switched off from none at
    // all.
    for (auto& c : r.object->components()) any = any || dynamic_cast<PointerHandler*>(c.get());
    r.status = any ? UITargetStatus::NotInteractable : UITargetStatus::Missing;
    r.message = any ? "'" + p + "': its pointer handlers are disabled" : "'" + p + "' takes no pointer input";
    return r;
  }
  if (std::string why = HiddenReason(r.object); !why.empty()) {
    r.status = UITargetStatus::Hidden;
    r.message = "'" + p + "' is hidden: " + why;
  } else if (std::string g = GroupReason(r.object, false); !g.empty()) {
    // The interactable flag of groups is left out, matching Send, which would deliver the event
    // regardless.
    r.status = UITargetStatus::NotInteractable;
    r.message = "'" + p + "': " + g;
  }
  return r;
}

bool UI::IsShown(const GameObject* go) { return Alive(go) && HiddenReason(go).empty(); }

bool UI::GroupsAllowInteraction(const GameObject* go) {
  return AllGroups(go, [](const CanvasGroup* g) { return g->interactable; });
}

bool UI::GroupsBlockRaycasts(const GameObject* go) {
  return AllGroups(go, [](const CanvasGroup* g) { return g->blocksRaycasts; });
}

float UI::GroupAlpha(const GameObject* go) {
  float a = 1;
  // The callback returns true each time so that the climb goes on; only a group that ignores its
  // parents ends it. Two nested groups at 0.5 give 0.25.
  AllGroups(go, [&a](const CanvasGroup* g) {
    a *= g->alpha;
    return true;
  });
  return a;
}

bool UI::PointerDown(GameObject* go, int id) { return Alive(go) && Send(go, kDown, EventAt(go, id)); }
bool UI::PointerUp(GameObject* go, int id) { return Alive(go) && Send(go, kUp, EventAt(go, id)); }
bool UI::PointerClick(GameObject* go, int id) { return Alive(go) && Send(go, kClick, EventAt(go, id)); }

// Sends a whole drag at once. From a centre of (100, 50) with delta (30, 0), the drag arrives at
// (130, 50) while the press point stays at (100, 50). The end comes at the same place with a zero
// delta, and its result alone is returned.
bool UI::Drag(GameObject* go, const Vector2& delta, int id) {
  if (!Alive(go)) return false;
  PointerEventData e = EventAt(go, id);
  Send(go, kBeginDrag, e);
  e.delta = delta;
  e.position += delta;
  Send(go, kDrag, e);
  e.delta = {0, 0};
  return Send(go, kEndDrag, e);
}

bool UI::SendPointer(GameObject* go, PointerEvent kind, const PointerEventData& e) {
  return Alive(go) && Send(go, int(kind), e);
}

Vector2 UI::ScreenCenter(const GameObject* go) {
  if (!Alive(go)) return {0, 0};
  // Objects without a RectTransform give (0, 0), the same value as for a dead object.
  if (auto* rt = go->GetComponent<RectTransform>()) return rt->screenRect().center();
  return {0, 0};
}

bool UI::Tap(GameObject* go, int id) {
  if (!Alive(go)) return false;
  // The raw pointer cannot show that a handler destroyed the object; this reference is tested
  // before each later step.
  Ref<GameObject> keep = go;
  // The result speaks for the down event only; a later up or click that misses does not change it.
  bool any = PointerDown(go, id);
  // A handler may destroy or hide the object; the rest of the tap then misses.
  if (keep) PointerUp(go, id);
  if (keep) PointerClick(go, id);
  return any;
}

}  // namespace eng
