/*
 * Ties a wheel's id and its widgets to the panel that handles the selection.
 */
#pragma once
// One steering wheel of the steering-wheel shop.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class GameObject;
class Text;
}  // namespace eng

namespace offroad {

class UpgradeSteeringWheelPanel;

class SteeringWheelButton : public eng::Behaviour {
 public:
  int id = 0;
  // Unlike the other fields this one is not listed in Visit, so it has to be assigned separately;
  // while it is empty, a press has no effect.
  eng::Ref<UpgradeSteeringWheelPanel> upgradeSteeringWheelPanel;
  eng::Ref<eng::GameObject> selected;
  eng::Ref<eng::Text> idText;

  void SelectSteeringWheel();

  template <class V>
  void Visit(V& v) {
    v.field("id", id);
    v.field("selected", selected);
    v.field("idText", idText);
    v.method("SelectSteeringWheel", &SteeringWheelButton::SelectSteeringWheel);
  }
};

}  // namespace offroad
