/*
 * Edits the stored profile directly: a change of name, avatar or tone writes its key, refreshes
 * what shows it and sets needSync on the SynchronizationManager. OnEnable loads the keys and then
 * runs UpdateFinalAvatar, so opening the panel with a valid avatar also respawns the driver. The
 * character is shared with CharacterHandsController: spawnedCharacter and driver->character must
 * be changed together.
 */
#include "shell/user_setup_panel_pp.h"

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/resources.h"
#include "platform/core/statics.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "cloud/synchronization_manager.h"
#include "player_car/character_hands_controller.h"
#include "player_car/character_parameters.h"
#include "player_car/hands.h"
#include "shell/core/keys.h"
#include "shell/core/ui_access.h"
#include "shell/user_panel.h"
#include "shell/user_setup_panel.h"

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(UserSetupPanelPP);
// The signal is static and outlives any one panel, so its listeners are dropped at a static reset.
ENG_STATIC_RESET([] { UserSetupPanelPP::OnApplyUserNameEvent.Clear(); });

namespace {
void MarkForSync() {
  if (SynchronizationManager* s = SynchronizationManager::obj.get()) s->needSync = true;
}
// Gives null when the controller, its hands object or the component is absent; callers test the
// result.
hands* DriverHands(CharacterHandsController* c) {
  GameObject* h = c ? c->hands.get() : nullptr;
  return h ? h->GetComponentInChildren<hands>(true) : nullptr;
}
}  // namespace

void UserSetupPanelPP::OnEnable() {
  CharacterHandsController* driver = CharacterHandsController::obj.get();
  // Taken before UpdateFinalAvatar, which returns early on an avatar out of range; the tone
  // buttons then still act on the driver already there.
  spawnedCharacter = driver ? driver->character.get() : nullptr;
  characterName = keys::CharacterName.Get();
  selectedAvatarId = keys::CharacterAvatar.Get();
  selectedSkinTone = keys::SelectedCharacterSkin.Get();
  if (InputField* in = characterNameInput.get()) in->SetTextWithoutNotify(characterName);
  UpdateFinalAvatar(selectedAvatarId);
  UpdateCharactersImages();
}

void UserSetupPanelPP::ShowBadgeAvatar() {
  if (UserPanel* badge = UserPanel::obj.get())
    if (auto sprite = ui::LoadSprite(AvatarSpritePath(selectedAvatarId, selectedSkinTone)))
      ui::SetSprite(badge->avatar, sprite);
}

void UserSetupPanelPP::UpdateFinalAvatar(int id) {
  // The driver's model list sets the valid range. Without a driver the button frames do, and then
  // the key, the frames and the badge change but nothing is spawned.
  CharacterHandsController* driver = CharacterHandsController::obj.get();
  // A stored or bound index with no driver model behind it changes nothing.
  if (id < 0 || id >= int(driver ? driver->characterDrivers.size() : selectedButtonFrame.size())) return;
  keys::CharacterAvatar.Set(id);
  selectedAvatarId = id;
  profile::ShowOnly(selectedButtonFrame, id);
  if (driver) {
    if (GameObject* old = driver->character) Destroy(old);
    GameObject* spawned = nullptr;
    if (auto prefab = Resources::Load<Prefab>("PlayerCharacters/" + driver->characterDrivers[size_t(id)]))
      spawned = Instantiate(prefab, driver->characterSpawnPoint ? driver->characterSpawnPoint.get() : driver->transform());
    // Assigned even when the load failed and spawned is null, so neither reference stays on the
    // character just destroyed.
    driver->character = spawned;
    spawnedCharacter = spawned;
    if (hands* h = DriverHands(driver)) h->UpdateSkinToneMaterial(keys::SelectedCharacterSkin.Get());
    // The cabin view shows the arms, never the body.
    if (spawned && driver->hands && driver->hands->activeSelf()) spawned->SetActive(false);
  }
  // Builds the picture from selectedAvatarId and selectedSkinTone, so both must be up to date by
  // now.
  ShowBadgeAvatar();
  profile::ShowOnly(selectedSkinToneFrame, selectedSkinTone);
  MarkForSync();
  Resources::UnloadUnusedAssets();
}

void UserSetupPanelPP::UpdateCharactersImages() { profile::ShowAvatars(charactersImages, selectedSkinTone); }

void UserSetupPanelPP::UpdateCharacterName() {
  characterName = profile::NameFrom(characterNameInput.get());
  if (UserPanel* badge = UserPanel::obj.get()) ui::SetText(badge->nickname, characterName);
  keys::CharacterName.Set(characterName);
  MarkForSync();
  // Raised last, so a listener that reads the stored name finds the new one.
  OnApplyUserNameEvent.Invoke();
}

void UserSetupPanelPP::ModifySkinTone(int skinTone) {
  // A tone out of range is turned away before anything is stored. With no frames to count, any
  // tone from 0 up passes.
  if (skinTone < 0 || (!selectedSkinToneFrame.empty() && size_t(skinTone) >= selectedSkinToneFrame.size())) return;
  keys::SelectedCharacterSkin.Set(skinTone);
  selectedSkinTone = skinTone;
  profile::ShowOnly(selectedSkinToneFrame, skinTone);
  if (CharacterParameters* p = profile::ParametersOf(spawnedCharacter)) p->SetSkinTone(skinTone);
  // The arms are a separate object from the character, so they need the tone as well.
  if (hands* h = DriverHands(CharacterHandsController::obj.get())) h->UpdateSkinToneMaterial(skinTone);
  ShowBadgeAvatar();
  UpdateCharactersImages();
  MarkForSync();
}

}  // namespace offroad
