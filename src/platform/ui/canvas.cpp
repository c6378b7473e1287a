/*
 * Computes where anchored rectangles lie, in canvas units and in screen pixels, and the scale that
 * links the two. screenRect works down from the root by asking each parent for its own pixel
 * rectangle, with rotation left out; ToDrawn and FromDrawn then add or remove the turns of the
 * rectangle and its ancestors, which the hit test and the corners rely on. The scale comes from
 * the topmost canvas and its CanvasScaler. Nothing is cached, so results follow the present fields
 * at the cost of walking the parents again.
 */
#include "platform/ui/canvas.h"

#include <cmath>
#include <vector>

#include "platform/core/reflect_json.h"
#include "platform/render/camera.h"

namespace eng {
namespace {
// The rectangle a root rectangle sits in, and the scale it is drawn at.
float ScaleAbove(const Component* c) {
  // Each canvas met on the way up replaces the last, so the topmost one wins.
  const Canvas* canvas = nullptr;
  // The root canvas decides the scale of everything below it.
  for (const Transform* t = c->transform(); t; t = t->parent())
    if (auto* cv = t->gameObject()->GetComponent<Canvas>()) canvas = cv;
  return canvas ? canvas->scaleFactor() : 1.0f;
}
}  // namespace

// The upper right corner stays put, so it is read before sizeDelta changes. With pivot 0.5, size
// 100 and position 0, a new minimum of -30 gives size 80 and position 10, and the maximum stays
// 50.
void RectTransform::SetOffsetMin(const Vector2& v) {
  Vector2 mx = offsetMax();
  sizeDelta = mx - v;
  anchoredPosition = v + sizeDelta * pivot;
}

void RectTransform::SetOffsetMax(const Vector2& v) {
  Vector2 mn = offsetMin();
  sizeDelta = v - mn;
  anchoredPosition = mn + sizeDelta * pivot;
}

Vector2 RectTransform::ParentSize() const {
  if (Transform* p = transform()->parent())
    if (auto* prt = p->gameObject()->GetComponent<RectTransform>()) return prt->rect().size();
  float s = ScaleAbove(this);
  return Vector2(float(Screen::width), float(Screen::height)) / (s > 0 ? s : 1.0f);
}

// Solves rect() for sizeDelta: in a parent 800 wide with anchors 0 and 1, a size of 200 needs a
// sizeDelta of -600.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  int i = axis == Axis::Horizontal ? 0 : 1;
  sizeDelta[i] = size - ParentSize()[i] * (anchorMax[i] - anchorMin[i]);
}

Rect RectTransform::rect() const {
  // A root canvas covers the screen whatever its own numbers say.
  if (auto* cv = GetComponent<Canvas>(); cv && cv->isRootCanvas() && cv->renderMode != RenderMode::WorldSpace) {
    float s = cv->scaleFactor();
    Vector2 size = Vector2(float(Screen::width), float(Screen::height)) / (s > 0 ? s : 1.0f);
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
  }
  Vector2 size = ParentSize() * (anchorMax - anchorMin) + sizeDelta;
  return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Rect RectTransform::screenRect() const {
  const float s = ScaleAbove(this);
  Rect parent(0, 0, float(Screen::width), float(Screen::height));
  if (auto* cv = GetComponent<Canvas>(); cv && cv->isRootCanvas()) return parent;
  if (Transform* p = transform()->parent())
    if (auto* prt = p->gameObject()->GetComponent<RectTransform>()) parent = prt->screenRect();
  // The parent is already in pixels, so only sizeDelta and anchoredPosition, which are in canvas
  // units, take the scale.
  Vector2 size = parent.size() * (anchorMax - anchorMin) + sizeDelta * s;
  Vector2 anchorRef{parent.x + parent.width * Mathf::LerpUnclamped(anchorMin.x, anchorMax.x, pivot.x),
                    parent.y + parent.height * Mathf::LerpUnclamped(anchorMin.y, anchorMax.y, pivot.y)};
  Vector2 pivotAt = anchorRef + anchoredPosition * s;
  return {pivotAt.x - size.x * pivot.x, pivotAt.y - size.y * pivot.y, size.x, size.y};
}

namespace {
// The turn of one rectangle about its pivot, in unrotated screen pixels.
struct Spin {
  Vector2 pivot;
  float c, s;
};
// From the rectangle itself up to the root; empty when nothing is turned.
std::vector<Spin> SpinsUp(const RectTransform* rt) {
  std::vector<Spin> out;
  for (const Transform* t = rt->transform(); t; t = t->parent()) {
    auto* r = t->gameObject()->GetComponent<RectTransform>();
    if (!r) break;
    const float deg = t->localEulerAngles().z;
    // The remainder brings whole turns back to near 0, so 360 counts as not turned.
    if (std::fabs(std::remainder(deg, 360.0f)) < 1e-4f) continue;
    const Rect sr = r->screenRect();
    const float a = deg * Mathf::Deg2Rad;
    out.push_back({{sr.x + sr.width * r->pivot.x, sr.y + sr.height * r->pivot.y}, std::cos(a), std::sin(a)});
  }
  return out;
}
// With sign -1 the sine flips, and the same Spin turns the point back by the same angle.
Vector2 Turn(const Spin& k, const Vector2& p, float sign) {
  const Vector2 d = p - k.pivot;
  return k.pivot + Vector2(k.c * d.x - sign * k.s * d.y, sign * k.s * d.x + k.c * d.y);
}
}  // namespace

// A child's rectangle lies in its parent's unrotated frame, so its own turn
// applies first and the root's last.
Vector2 RectTransform::ToDrawn(const Vector2& p) const {
  Vector2 q = p;
  for (const Spin& k : SpinsUp(this)) q = Turn(k, q, 1);
  return q;
}

Vector2 RectTransform::FromDrawn(const Vector2& p) const {
  auto spins = SpinsUp(this);
  Vector2 q = p;
  // Undone in the opposite order to ToDrawn, the root's turn first; turns about different pivots
  // don't commute.
  for (auto it = spins.rbegin(); it != spins.rend(); ++it) q = Turn(*it, q, -1);
  return q;
}

bool RectTransform::ContainsScreenPoint(const Vector2& p) const { return screenRect().Contains(FromDrawn(p)); }

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
  Rect r = screenRect();
  const Vector2 c[4] = {ToDrawn({r.xMin(), r.yMin()}), ToDrawn({r.xMin(), r.yMax()}), ToDrawn({r.xMax(), r.yMax()}),
                        ToDrawn({r.xMax(), r.yMin()})};
  return {Vector3(c[0].x, c[0].y, 0), Vector3(c[1].x, c[1].y, 0), Vector3(c[2].x, c[2].y, 0),
          Vector3(c[3].x, c[3].y, 0)};
}

float Canvas::scaleFactor() const {
  // A disabled scaler counts as none.
  if (auto* cs = GetComponent<CanvasScaler>(); cs && cs->enabled()) return cs->ComputeScaleFactor();
  return 1;
}

bool Canvas::isRootCanvas() const {
  for (Transform* t = transform()->parent(); t; t = t->parent())
    if (t->gameObject()->GetComponent<Canvas>()) return false;
  return true;
}

float CanvasScaler::ComputeScaleFactor() const {
  switch (uiScaleMode) {
    case ScaleMode::ConstantPixelSize:
      return scaleFactor > 0 ? scaleFactor : 1;
    case ScaleMode::ConstantPhysicalSize:
      return Screen::dpi > 0 ? Screen::dpi / 96.0f : 1;
    case ScaleMode::ScaleWithScreenSize: {
      if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || Screen::width <= 0 || Screen::height <= 0)
        return 1;
      float lw = std::log2(float(Screen::width) / referenceResolution.x);
      float lh = std::log2(float(Screen::height) / referenceResolution.y);
      // Blending the logarithms makes doubling and halving cancel out: at twice the reference
      // width and half its height, a match of 0.5 gives 1, where a plain average would give 1.25.
      return std::exp2(Mathf::Lerp(lw, lh, matchWidthOrHeight));
    }
  }
  return 1;
}

ENG_REGISTER_COMPONENT(RectTransform);
ENG_REGISTER_COMPONENT(Canvas);
ENG_REGISTER_COMPONENT(CanvasScaler);
ENG_REGISTER_COMPONENT(CanvasGroup);

}  // namespace eng
