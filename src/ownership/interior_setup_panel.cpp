/*
 * Redraws the cabin slot buttons from the stored toy choices, for the normal and the tutorial set
 * alike.
 */
#include "ownership/interior_setup_panel.h"

#include "ownership/interior_toys_contoller.h"
#include "platform/core/reflect_json.h"
#include "platform/ui/graphic.h"
#include "shell/content_manager.h"

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(InteriorSetupPanel);

void InteriorSetupPanel::UpdateSlots() {
  ContentManager* cm = ContentManager::obj;
  for (auto* images : {&slotButtonsImages, &tutorialSlotButtonsImages})
    for (size_t i = 0; i < images->size(); ++i) {
      Image* img = (*images)[i];
      if (!img) continue;
      // The position in either list is the slot number. StoredToyInSlot returns -1 for an id
      // outside the catalogue, so the lookup below stays in range.
      const int toy = StoredToyInSlot(int(i));
      const bool shown = toy >= 0 && cm;
      img->sprite = shown ? cm->interiorToys[size_t(toy)].toySprite : noToySelected;
      img->color = shown ? Color::white : emptySlotColor;
    }
}

}  // namespace offroad
