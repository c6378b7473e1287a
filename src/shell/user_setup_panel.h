#pragma once
// The first-run profile: a nickname, one of the avatars and a skin tone,
// shown on a waving preview character. Nothing is stored until the player
// confirms (SaveCharacterSettingsToPP).
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class GameObject;
class Image;
class InputField;
class Transform;
}  // namespace eng

namespace offroad {

class CharacterParameters;

// What both profile panels share.
namespace profile {
inline constexpr const char* kDefaultName = "NewCitizen";
// The input's text, or the default name when it is empty.
std::string NameFrom(const eng::InputField* input);
// Only frame `index` shown.
void ShowOnly(const std::vector<eng::Ref<eng::GameObject>>& frames, int index);
// Avatar picture i in the skin tone.
void ShowAvatars(const std::vector<eng::Ref<eng::Image>>& images, int skinTone);
CharacterParameters* ParametersOf(eng::GameObject* character);
}  // namespace profile

class UserSetupPanel : public eng::Behaviour {
 public:
  eng::Ref<eng::InputField> characterNameInput;
  std::vector<eng::Ref<eng::Image>> charactersImages;
  std::vector<eng::Ref<eng::GameObject>> selectedButtonFrame;
  std::vector<eng::Ref<eng::GameObject>> selectedSkinToneFrame;
  std::vector<std::string> characterTemplatesNames;
  eng::Ref<eng::Transform> pointToSpawnCharacter;
  eng::Ref<eng::GameObject> spawnedCharacter;
  int selectedSkinTone = 0;
  std::string characterName;
  int selectedAvatarId = 0;

  void Start() override;
  void UpdateFinalAvatar(int id);
  void UpdateCharactersImages();
  void UpdateCharacterName();
  void SaveCharacterSettingsToPP();
  void ModifySkinTone(int skinTone);

  template <class V>
  void Visit(V& v) {
    v.field("characterNameInput", characterNameInput);
    v.field("charactersImages", charactersImages);
    v.field("selectedButtonFrame", selectedButtonFrame);
    v.field("selectedSkinToneFrame", selectedSkinToneFrame);
    v.field("characterTemplatesNames", characterTemplatesNames);
    v.field("pointToSpawnCharacter", pointToSpawnCharacter);
    v.method("UpdateFinalAvatar", &UserSetupPanel::UpdateFinalAvatar);
    v.method("UpdateCharactersImages", &UserSetupPanel::UpdateCharactersImages);
    v.method("UpdateCharacterName", &UserSetupPanel::UpdateCharacterName);
    v.method("SaveCharacterSettingsToPP", &UserSetupPanel::SaveCharacterSettingsToPP);
    v.method("ModifySkinTone", &UserSetupPanel::ModifySkinTone);
  }

 private:
  void ShowPreviewName();
};

}  // namespace offroad
