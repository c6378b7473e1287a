/*
 * Declares a rim button, which holds its rim's id and a link to the panel that handles the choice.
 */
#pragma once
// One rim of the rim shop.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class GameObject;
class Text;
}  // namespace eng

namespace offroad {

class UpgradeRimsPanel;

class RimButton : public eng::Behaviour {
 public:
  int id = 0;
  // Not listed in Visit, so code has to assign it; until then SelectRims does nothing.
  eng::Ref<UpgradeRimsPanel> upgradeRimsPanel;
  eng::Ref<eng::GameObject> selected;
  eng::Ref<eng::Text> idText;

  void SelectRims();

  template <class V>
  void Visit(V& v) {
    v.field("id", id);
    v.field("selected", selected);
    v.field("idText", idText);
    v.method("SelectRims", &RimButton::SelectRims);
  }
};

}  // namespace offroad
