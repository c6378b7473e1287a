/*
 * Spawns the stored driver model as the component wakes and switches between that model and the
 * arms. The latest instance to wake is reachable through obj.
 */
#include "player_car/character_hands_controller.h"

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/resources.h"
#include "platform/core/statics.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "shell/core/keys.h"

namespace offroad {
using namespace eng;

ENG_STATIC_RESET([] { CharacterHandsController::obj = nullptr; });

void CharacterHandsController::Awake() {
  obj = this;
  SpawnCharacter();
}

void CharacterHandsController::OnDestroy() {
  // A newer instance may have taken obj already; only its present holder clears it.
  if (obj.get() == this) obj = nullptr;
}

void CharacterHandsController::SpawnCharacter() {
  const int avatar = keys::CharacterAvatar.Get();
  if (avatar < 0 || avatar >= int(characterDrivers.size())) return;
  auto prefab = Resources::Load<Prefab>("PlayerCharacters/" + characterDrivers[size_t(avatar)]);
  if (!prefab) return;
  // The old driver goes only once the new prefab has loaded, so a bad index or a failed load
  // leaves the seat filled.
  if (GameObject* old = character) Destroy(old);
  // Without a spawn point the model is parented to this object.
  GameObject* spawned = Instantiate(prefab, characterSpawnPoint ? static_cast<Transform*>(characterSpawnPoint) : transform());
  character = spawned;
  // Only one of body and arms shows; the arms are for the cabin camera.
  if (spawned && hands && hands->activeSelf()) spawned->SetActive(false);
}

// Hides the body before showing the arms; either reference may be empty and is then skipped.
void CharacterHandsController::EnableHands() {
  if (GameObject* c = character) c->SetActive(false);
  if (GameObject* h = hands) h->SetActive(true);
}

void CharacterHandsController::EnableCharacter() {
  if (GameObject* c = character) c->SetActive(true);
  if (GameObject* h = hands) h->SetActive(false);
}

ENG_REGISTER_COMPONENT(CharacterHandsController);

}  // namespace offroad
