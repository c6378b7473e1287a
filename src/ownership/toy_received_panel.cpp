/*
 * Looks up a toy and puts its sprite on a given panel.
 */
#include "ownership/toy_received_panel.h"

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/ui/graphic.h"
#include "shell/content_manager.h"

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(ToyReceivedPanel);

bool ToyReceivedPanel::ShowPicture(GameObject* panel, int toyId) {
  const Toys* toy = ContentManager::obj ? ContentManager::obj->ToyAt(toyId) : nullptr;
  auto* self = panel ? panel->GetComponent<ToyReceivedPanel>() : nullptr;
  // All lookups are checked before the sprite is assigned, so a failure changes nothing; a missing
  // panel, component or image also gives false.
  if (!toy || !self || !self->toyImage) return false;
  self->toyImage->sprite = toy->toySprite;
  return true;
}

}  // namespace offroad
