#pragma once
// Says what a race earned, once, when shown; hides itself when nothing was.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class GameObject;
class Text;
}  // namespace eng

namespace offroad {

class EarnedPointsPopup : public eng::Behaviour {
 public:
  eng::Ref<eng::Text> text;
  eng::Ref<eng::GameObject> content;
  void OnEnable() override;
  template <class V>
  void Visit(V& v) {
    v.field("text", text);
    v.field("content", content);
  }
};

}  // namespace offroad
