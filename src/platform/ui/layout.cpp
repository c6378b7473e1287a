/*
 * Keeps a scroll view's position and places a grid's children. Each grid figure is worked out
 * afresh from the active children that have a RectTransform, so nothing is cached between calls.
 */
#include "platform/ui/layout.h"

#include "platform/core/reflect_json.h"
#include "platform/ui/canvas.h"

namespace eng {

void ScrollRect::SetNormalizedPosition(const Vector2& p) {
  // An axis that is switched off keeps its old value.
  Vector2 n(horizontal ? Mathf::Clamp01(p.x) : pos_.x, vertical ? Mathf::Clamp01(p.y) : pos_.y);
  // No signal without a change, so a listener that sets the same position again does not loop.
  if (n == pos_) return;
  pos_ = n;
  onValueChanged.Invoke(pos_);
}

int GridLayoutGroup::ChildCount() const {
  int n = 0;
  for (Transform* c : transform()->children())
    if (c->gameObject()->activeSelf() && c->gameObject()->GetComponent<RectTransform>()) ++n;
  return n;
}

int GridLayoutGroup::columns() const {
  int n = ChildCount();
  int count = std::max(1, constraintCount);
  switch (constraint) {
    case GridConstraint::FixedColumnCount:
      return count;
    case GridConstraint::FixedRowCount:
      // Rounds up: 7 children in 3 rows need (7 + 2) / 3 = 3 columns.
      return std::max(1, (n + count - 1) / count);
    case GridConstraint::Flexible: {
      float width = 0;
      if (auto* rt = GetComponent<RectTransform>()) width = rt->rect().width;
      float step = cellSize.x + spacing.x;
      // The last column has no gap after it, hence the extra spacing: width 320, cells of 100 and
      // gaps of 10 give 330 / 110 = 3.
      return step > 0 ? std::max(1, int((width + spacing.x) / step)) : 1;
    }
  }
  return 1;
}

int GridLayoutGroup::rows() const {
  int n = ChildCount(), c = columns();
  return n == 0 ? 0 : (n + c - 1) / c;
}

Vector2 GridLayoutGroup::preferredSize() const {
  int c = std::min(columns(), std::max(1, ChildCount())), r = rows();
  return {c * cellSize.x + std::max(0, c - 1) * spacing.x, r * cellSize.y + std::max(0, r - 1) * spacing.y};
}

void GridLayoutGroup::SetLayout() {
  const int cols = columns();
  int i = 0;
  for (Transform* c : transform()->children()) {
    if (!c->gameObject()->activeSelf()) continue;
    auto* rt = c->gameObject()->GetComponent<RectTransform>();
    if (!rt) continue;
    int col = i % cols, row = i / cols;
    rt->anchorMin = rt->anchorMax = Vector2(0, 1);
    rt->sizeDelta = cellSize;
    // Offsets run from the top left to the child's pivot, so y is negative. Column 1 with cells of
    // 100, gaps of 10 and pivot 0.5 gives x = 110 + 50 = 160.
    rt->anchoredPosition = Vector2(col * (cellSize.x + spacing.x) + cellSize.x * rt->pivot.x,
                                   -(row * (cellSize.y + spacing.y) + cellSize.y * (1 - rt->pivot.y)));
    ++i;
  }
}

ENG_REGISTER_COMPONENT(ScrollRect);
ENG_REGISTER_COMPONENT(GridLayoutGroup);

}  // namespace eng
