/*
 * Shows the stored name and avatar on a panel that other code finds through obj.
 */
#include "shell/user_panel.h"

#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "platform/ui/graphic.h"
#include "shell/core/keys.h"
#include "shell/core/ui_access.h"

namespace offroad {

ENG_REGISTER_COMPONENT(UserPanel);
ENG_STATIC_RESET([] { UserPanel::obj = nullptr; });

std::string AvatarSpritePath(int avatar, int skinTone) {
  // Avatar 3 with skin tone 2 gives "Avatars/3-2".
  return "Avatars/" + std::to_string(avatar) + "-" + std::to_string(skinTone);
}

void UserPanel::Awake() { obj = this; }

void UserPanel::OnDestroy() {
  // Cleared only if still this panel, so a newer one that has already registered is not dropped.
  if (obj.get() == this) obj = nullptr;
}

void UserPanel::ShowStoredProfile() {
  // A stored pair with no picture keeps the one shown.
  if (auto sprite = ui::LoadSprite(AvatarSpritePath(keys::CharacterAvatar.Get(), keys::SelectedCharacterSkin.Get())))
    ui::SetSprite(avatar, sprite);
  // Updated even when no picture was found.
  ui::SetText(nickname, keys::CharacterName.Get());
}

}  // namespace offroad
