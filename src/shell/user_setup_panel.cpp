/*
 * Lets the player choose a name, an avatar and a skin tone on a preview character, then stores all
 * three together. Start takes its first choices from the store; after that each handler changes
 * the panel's fields and the preview, and the keys are written in SaveCharacterSettingsToPP alone.
 * The helpers in the profile namespace keep no state, so the panel in user_setup_panel_pp.cpp can
 * use them too.
 */
#include "shell/user_setup_panel.h"

#include "platform/anim/animator.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/resources.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "cloud/synchronization_manager.h"
#include "player_car/character_parameters.h"
#include "shell/core/keys.h"
#include "shell/core/show.h"
#include "shell/core/ui_access.h"
#include "shell/user_panel.h"

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(UserSetupPanel);

namespace profile {

std::string NameFrom(const InputField* input) {
  const std::string text = input ? input->text() : std::string();
  return text.empty() ? std::string(kDefaultName) : text;
}

// An index outside the list hides every frame.
void ShowOnly(const std::vector<Ref<GameObject>>& frames, int index) {
  for (size_t i = 0; i < frames.size(); ++i) Show(frames[i].get(), int(i) == index);
}

// Slot i gets the picture of avatar i, so the list must follow the order of the avatar ids. A slot
// whose sprite does not load keeps the picture it has.
void ShowAvatars(const std::vector<Ref<Image>>& images, int skinTone) {
  for (size_t i = 0; i < images.size(); ++i)
    if (auto sprite = ui::LoadSprite(AvatarSpritePath(int(i), skinTone))) ui::SetSprite(images[i], sprite);
}

CharacterParameters* ParametersOf(GameObject* character) {
  return character ? character->GetComponentInChildren<CharacterParameters>(true) : nullptr;
}

}  // namespace profile

void UserSetupPanel::Start() {
  // A profile already in the store (a save taken from the cloud before the
  // first Play) is where the panel starts, so Done does not replace it.
  int avatar = 0;
  if (keys::CharacterName.Exists()) {
    if (InputField* in = characterNameInput.get()) in->SetTextWithoutNotify(keys::CharacterName.Get());
    const int stored = keys::CharacterAvatar.Get();
    // An avatar outside the template list falls back to 0: with 4 names, a stored 3 is kept and a
    // stored 4 is not.
    if (stored >= 0 && size_t(stored) < characterTemplatesNames.size()) avatar = stored;
    const int skin = keys::SelectedCharacterSkin.Get();
    // Without tone frames there is no count to check against, so any tone from 0 up is accepted.
    if (skin >= 0 && (selectedSkinToneFrame.empty() || size_t(skin) < selectedSkinToneFrame.size())) selectedSkinTone = skin;
  }
  // Must follow the reading of the tone, because the new character is given selectedSkinTone as it
  // spawns. UpdateCharacterName comes last and puts the input's name on that character.
  UpdateFinalAvatar(avatar);
  UpdateCharactersImages();
  UpdateCharacterName();
}

void UserSetupPanel::UpdateFinalAvatar(int id) {
  // A binding with no avatar behind it changes nothing.
  if (id < 0 || size_t(id) >= characterTemplatesNames.size()) return;
  profile::ShowOnly(selectedButtonFrame, id);
  selectedAvatarId = id;
  if (GameObject* old = spawnedCharacter) Destroy(old);
  // Cleared before the load, so if the prefab does not load there is no preview and the steps
  // below that need one are skipped.
  spawnedCharacter = nullptr;
  if (auto prefab = Resources::Load<Prefab>("PlayerCharacters/" + characterTemplatesNames[size_t(id)]))
    spawnedCharacter = Instantiate(prefab, pointToSpawnCharacter ? pointToSpawnCharacter.get() : transform());
  if (CharacterParameters* p = profile::ParametersOf(spawnedCharacter)) p->SetSkinTone(selectedSkinTone);
  profile::ShowOnly(selectedSkinToneFrame, selectedSkinTone);
  // The character was just spawned, so it has to be given the current name again.
  ShowPreviewName();
  if (GameObject* c = spawnedCharacter)
    if (Animator* a = c->GetComponentInChildren<Animator>(true)) ui::SetTrigger(a, "isWaving");
}

void UserSetupPanel::ShowPreviewName() {
  if (CharacterParameters* p = profile::ParametersOf(spawnedCharacter)) ui::SetText(p->nicknameText, characterName);
}

void UserSetupPanel::UpdateCharactersImages() { profile::ShowAvatars(charactersImages, selectedSkinTone); }

void UserSetupPanel::UpdateCharacterName() {
  characterName = profile::NameFrom(characterNameInput.get());
  ShowPreviewName();
}

void UserSetupPanel::ModifySkinTone(int skinTone) {
  if (skinTone < 0 || (!selectedSkinToneFrame.empty() && size_t(skinTone) >= selectedSkinToneFrame.size())) return;
  selectedSkinTone = skinTone;
  profile::ShowOnly(selectedSkinToneFrame, skinTone);
  // The living preview is recoloured in place; only a change of avatar spawns a new one.
  if (CharacterParameters* p = profile::ParametersOf(spawnedCharacter)) p->SetSkinTone(skinTone);
  UpdateCharactersImages();
}

void UserSetupPanel::SaveCharacterSettingsToPP() {
  // Reads the input once more, so the stored name is the text in the box now, or the default name
  // if it is empty.
  UpdateCharacterName();
  keys::CharacterName.Set(characterName);
  keys::CharacterAvatar.Set(selectedAvatarId);
  keys::SelectedCharacterSkin.Set(selectedSkinTone);
  if (SynchronizationManager* s = SynchronizationManager::obj.get()) s->needSync = true;
  Resources::UnloadUnusedAssets();
}

}  // namespace offroad
