#pragma once
// The HUD profile badge: avatar and nickname. The profile panels fill it.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Image;
class Text;
}  // namespace eng

namespace offroad {

class UserPanel : public eng::Behaviour {
 public:
  static inline eng::Ref<UserPanel> obj;
  eng::Ref<eng::Image> avatar;
  eng::Ref<eng::Text> nickname;

  void Awake() override;

  template <class V>
  void Visit(V& v) {
    v.field("avatar", avatar);
    v.field("nickname", nickname);
  }
};

}  // namespace offroad
