#pragma once
// Sizes a scrolling list's content to the buttons it holds, so the list
// scrolls exactly as far as its last row.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class GridLayoutGroup;
class RectTransform;
}  // namespace eng

namespace offroad {

class SliderContentSize : public eng::Behaviour {
 public:
  eng::Ref<eng::RectTransform> contentRect;
  eng::Ref<eng::GridLayoutGroup> gridLayoutGroup;

  void RefreshContentSize(int buttonsQuantity);

  template <class V>
  void Visit(V& v) {
    v.field("contentRect", contentRect);
    v.field("gridLayoutGroup", gridLayoutGroup);
    v.method("RefreshContentSize", &SliderContentSize::RefreshContentSize);
  }
};

}  // namespace offroad
