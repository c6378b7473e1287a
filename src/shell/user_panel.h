#pragma once
// The HUD profile badge: avatar and nickname. The profile panels fill it;
// tapping it opens the profile window (scene wiring).
#include <string>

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
  void OnDestroy() override;
  // The stored avatar and skin tone's picture, and the stored name.
  void ShowStoredProfile();

  template <class V>
  void Visit(V& v) {
    v.field("avatar", avatar);
    v.field("nickname", nickname);
  }
};

// "Avatars/<avatar>-<skin>", the picture of an avatar in a skin tone.
std::string AvatarSpritePath(int avatar, int skinTone);

}  // namespace offroad
