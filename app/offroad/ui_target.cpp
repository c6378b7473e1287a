/*
 * Finds interface objects by path for a script and presses them through the engine's finger input,
 * or checks the text they show. Each press here first goes through AimAt, which turns a path into
 * a point or a reason for refusal. A tap is pressed and lifted in one call; a hold stores its
 * point under its finger number in Held, and ReleaseTarget later lifts it there. A PressTarget
 * that succeeded therefore needs a ReleaseTarget with the same number.
 */
#include "ui_target.h"

#include <map>

#include "platform/core/gameobject.h"
#include "platform/log/log.h"
#include "platform/render/screen.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/hit_test.h"
#include "platform/ui/ui.h"

namespace offroad::runner {
namespace {

// "Canvas/HUD/Button": the object's path from its root, as scripts name it.
std::string PathOf(const eng::GameObject* go) {
  std::string p = go->name;
  for (const eng::Transform* t = go->transform()->parent(); t; t = t->parent()) p = t->gameObject()->name + "/" + p;
  return p;
}

const eng::Canvas* RootCanvasOf(const eng::GameObject* go) {
  // The walk goes on to the top and overwrites as it climbs, so with nested canvases the outermost
  // wins; null means there is none.
  const eng::Canvas* root = nullptr;
  for (const eng::Transform* t = go->transform(); t; t = t->parent())
    if (auto* cv = t->gameObject()->GetComponent<eng::Canvas>()) root = cv;
  return root;
}

// Where each held finger pressed, so its release lands on the same point.
std::map<int, eng::Vector2>& Held() {
  static std::map<int, eng::Vector2> held;
  return held;
}

}  // namespace

bool AimAt(const std::string& path, bool tap, const std::optional<eng::Vector2>& offset, eng::Vector2& at,
           std::string& pixel, std::string& error) {
  eng::UITarget t = tap ? eng::UI::FindControlByPath(path) : eng::UI::FindPointerTargetByPath(path);
  if (!t.ok()) {
    error = t.message;
    return false;
  }
  auto* rt = t.object->GetComponent<eng::RectTransform>();
  if (!rt) {
    error = "'" + path + "' has no rectangle on the screen";
    return false;
  }
  const eng::Canvas* canvas = RootCanvasOf(t.object);
  if (!canvas) {
    error = "'" + path + "' is not on a canvas";
    return false;
  }
  if (canvas->renderMode == eng::RenderMode::WorldSpace) {
    error = "'" + path + "' is on a world-space canvas, which a script cannot press";
    return false;
  }
  const eng::Rect r = rt->screenRect();
  if (r.width <= 0 || r.height <= 0) {
    error = "'" + path + "' has a rectangle of zero size";
    return false;
  }
  // The offset counts down from the top edge, but the rectangle's y grows upwards: with y 100 and
  // height 50, an offset of 5 pixels down gives 145.
  const eng::Vector2 local = offset ? eng::Vector2(r.x + offset->x, r.yMax() - offset->y) : r.center();
  if (offset && !r.Contains(local)) {
    error = "'" + path + "': the start point lies outside its rectangle";
    return false;
  }
  // The pixel a mouse would press, and then exactly the point it gives.
  int x = 0, y = 0;
  eng::ScreenToPixel(rt->ToDrawn(local), x, y);
  pixel = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
  if (x < 0 || y < 0 || x >= eng::Screen::width || y >= eng::Screen::height) {
    error = "'" + path + "' lies off the screen, at " + pixel;
    return false;
  }
  at = eng::PixelToScreen(x, y);
  // Being on the screen is not enough: the object itself must be what the hit test returns at this
  // point. The graphic looked up below only serves the message.
  eng::GameObject* hit = eng::UIRaycast::HitTest(at);
  if (hit != t.object) {
    eng::Graphic* top = eng::UIRaycast::TopGraphicAt(at);
    if (!top)
      error = "'" + path + "' takes no press at " + pixel + ": nothing there receives it";
    else
      error = "'" + path + "' is covered at " + pixel + " by '" + PathOf(top->gameObject()) + "'";
    return false;
  }
  return true;
}

bool TapTarget(const std::string& path, int finger, std::string& error) {
  eng::Vector2 at;
  std::string pixel;
  if (!AimAt(path, true, std::nullopt, at, pixel, error)) return false;
  eng::Log::Info("tap " + path + " at " + pixel);
  eng::Finger::Down(finger, at);
  eng::Finger::Up(finger, at);
  return true;
}

bool PressTarget(const std::string& path, int finger, std::string& error) {
  eng::Vector2 at;
  std::string pixel;
  if (!AimAt(path, false, std::nullopt, at, pixel, error)) return false;
  eng::Log::Info("hold " + path + " at " + pixel);
  eng::Finger::Down(finger, at);
  Held()[finger] = at;
  return true;
}

// The stored point is used, not a new search for the path, so the finger can be lifted even if the
// control has moved since. A finger that holds nothing, or was released already, is ignored.
void ReleaseTarget(int finger) {
  auto it = Held().find(finger);
  if (it == Held().end()) return;
  eng::Finger::Up(finger, it->second);
  Held().erase(it);
}

bool ExpectText(const std::string& path, const std::string& text, std::string& error) {
  const std::vector<eng::GameObject*> found = eng::UI::FindObjectsByPath(path);
  if (found.size() != 1) {
    error = "expect: '" + path + "' " + (found.empty() ? "is not in the scene" : "names several objects");
    return false;
  }
  eng::GameObject* go = found[0];
  eng::Text* t = go->GetComponent<eng::Text>();
  if (!t) t = go->GetComponentInChildren<eng::Text>(true);
  if (!t) {
    error = "expect: '" + path + "' shows no text";
    return false;
  }
  // Asks about the object that holds the text, which may lie below the one the path names.
  if (!eng::UI::IsShown(t->gameObject())) {
    error = "expect: '" + path + "' is hidden";
    return false;
  }
  // The comparison is exact, so case and spacing count.
  if (t->text != text) {
    error = "expect: '" + path + "' shows '" + t->text + "', not '" + text + "'";
    return false;
  }
  eng::Log::Info("expect " + path + ": '" + text + "'");
  return true;
}

}  // namespace offroad::runner
