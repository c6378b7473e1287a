#pragma once
// Scroll views and grid layout.
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "platform/core/signal.h"
#include "platform/math/mathf.h"

namespace eng {

class RectTransform;

class ScrollRect : public Behaviour {
 public:
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;
  bool horizontal = true;
  bool vertical = true;
  Signal<Vector2> onValueChanged;

  // 0..1 on each axis; (0, 0) is the bottom left of the content.
  Vector2 normalizedPosition() const { return pos_; }
  void SetNormalizedPosition(const Vector2& p);
  float horizontalNormalizedPosition() const { return pos_.x; }
  float verticalNormalizedPosition() const { return pos_.y; }
  void SetHorizontalNormalizedPosition(float x) { SetNormalizedPosition({x, pos_.y}); }
  void SetVerticalNormalizedPosition(float y) { SetNormalizedPosition({pos_.x, y}); }

  template <class V>
  void Visit(V& v) {
    v.field("content", content);
    v.field("viewport", viewport);
    v.field("horizontal", horizontal);
    v.field("vertical", vertical);
    v.field("normalizedPosition", pos_);
  }

 private:
  Vector2 pos_{0, 1};
};

enum class GridConstraint { Flexible, FixedColumnCount, FixedRowCount };

// Lays its active children out in cells from the top left, row by row.
class GridLayoutGroup : public Behaviour {
 public:
  Vector2 cellSize{100, 100};
  Vector2 spacing{0, 0};
  GridConstraint constraint = GridConstraint::Flexible;
  int constraintCount = 2;

  // Places the children now; also done every LateUpdate.
  void SetLayout();
  // Columns and rows the current children take.
  int columns() const;
  int rows() const;
  // Width and height the cells need (a scroll content is sized from it).
  Vector2 preferredSize() const;
  void LateUpdate() override { SetLayout(); }

  template <class V>
  void Visit(V& v) {
    v.field("cellSize", cellSize);
    v.field("spacing", spacing);
    v.field("constraint", constraint);
    v.field("constraintCount", constraintCount);
  }

 private:
  int ChildCount() const;
};

}  // namespace eng

ENG_ENUM_NAMES(eng::GridConstraint, "Flexible", "FixedColumnCount", "FixedRowCount");
