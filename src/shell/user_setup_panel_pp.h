#pragma once
// The profile editor on the live driver: every change is stored at once and
// shown on the driver, the cabin arms and the HUD badge.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/signal.h"

namespace eng {
class GameObject;
class Image;
class InputField;
}  // namespace eng

namespace offroad {

class UserSetupPanelPP : public eng::Behaviour {
 public:
  // Raised after the nickname is applied (the number plates listen).
  static inline eng::Signal<> OnApplyUserNameEvent;

  eng::Ref<eng::InputField> characterNameInput;
  std::vector<eng::Ref<eng::Image>> charactersImages;
  std::vector<eng::Ref<eng::GameObject>> selectedButtonFrame;
  std::vector<eng::Ref<eng::GameObject>> selectedSkinToneFrame;
  eng::Ref<eng::GameObject> spawnedCharacter;
  int selectedSkinTone = 0;
  std::string characterName;
  int selectedAvatarId = 0;

  void OnEnable() override;
  void UpdateFinalAvatar(int id);
  void UpdateCharactersImages();
  void UpdateCharacterName();
  void ModifySkinTone(int skinTone);

  template <class V>
  void Visit(V& v) {
    v.field("characterNameInput", characterNameInput);
    v.field("charactersImages", charactersImages);
    v.field("selectedButtonFrame", selectedButtonFrame);
    v.field("selectedSkinToneFrame", selectedSkinToneFrame);
    v.method("UpdateFinalAvatar", &UserSetupPanelPP::UpdateFinalAvatar);
    v.method("UpdateCharactersImages", &UserSetupPanelPP::UpdateCharactersImages);
    v.method("UpdateCharacterName", &UserSetupPanelPP::UpdateCharacterName);
    v.method("ModifySkinTone", &UserSetupPanelPP::ModifySkinTone);
  }

 private:
  void ShowBadgeAvatar();
};

}  // namespace offroad
