#include "player_car/character_parameters.h"

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/ui/graphic.h"
#include "shell/core/keys.h"

namespace offroad {
using namespace eng;

void CharacterParameters::OnEnable() { SetSkinTone(keys::SelectedCharacterSkin.Get()); }

void CharacterParameters::SetSkinTone(int skinTone) {
  // A stored tone this model has no variant for keeps the one it shows.
  if (skinTone < 0 || skinTone >= int(characterSkins.size())) return;
  for (auto& s : characterSkins)
    if (GameObject* go = s) go->SetActive(false);
  if (GameObject* go = characterSkins[size_t(skinTone)]) go->SetActive(true);
}

ENG_REGISTER_COMPONENT(CharacterParameters);

}  // namespace offroad
