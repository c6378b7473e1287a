#pragma once
// The "knocked over" notice with the prop's picture; its animation's end
// hides it.
#include <memory>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Image;
class Sprite;
}  // namespace eng

namespace offroad {

class SpecialObjectNotificationPanel : public eng::Behaviour {
 public:
  eng::Ref<eng::Image> objectIcon;
  void SetIcon(const std::shared_ptr<eng::Sprite>& icon);
  void AnimationEnded();
  template <class V>
  void Visit(V& v) {
    v.field("objectIcon", objectIcon);
    v.method("AnimationEnded", &SpecialObjectNotificationPanel::AnimationEnded);
  }
};

}  // namespace offroad
