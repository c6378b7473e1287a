#pragma once
// The cabin slot buttons: each shows the toy hanging in its slot.
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/mathf.h"

namespace eng {
class Image;
class Sprite;
}  // namespace eng

namespace offroad {

class InteriorSetupPanel : public eng::Behaviour {
 public:
  std::vector<eng::Ref<eng::Image>> slotButtonsImages, tutorialSlotButtonsImages;
  std::shared_ptr<eng::Sprite> noToySelected;
  // An empty slot's plate under its icon; a toy's picture is drawn as it is.
  eng::Color emptySlotColor{0.2f, 0.23f, 0.28f, 0.95f};

  void OnEnable() override { UpdateSlots(); }
  void UpdateSlots();

  template <class V>
  void Visit(V& v) {
    v.field("slotButtonsImages", slotButtonsImages);
    v.field("tutorialSlotButtonsImages", tutorialSlotButtonsImages);
    v.field("noToySelected", noToySelected);
    v.field("emptySlotColor", emptySlotColor);
    v.method("UpdateSlots", &InteriorSetupPanel::UpdateSlots);
  }
};

}  // namespace offroad
