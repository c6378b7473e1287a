#pragma once
// A settings panel opened from the cars or the levels list, which its Back
// returns to.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class GameObject;
}

namespace offroad {

class SettingsPanel : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> carsPanel, levelsPanel;
  bool fromCarsPanel = false;

  void OpenPanelFromCarsPanel() { fromCarsPanel = true; }
  void OpenPanelFromLevelsPanel() { fromCarsPanel = false; }
  void Back();

  template <class V>
  void Visit(V& v) {
    v.field("carsPanel", carsPanel);
    v.field("levelsPanel", levelsPanel);
    v.method("OpenPanelFromCarsPanel", &SettingsPanel::OpenPanelFromCarsPanel);
    v.method("OpenPanelFromLevelsPanel", &SettingsPanel::OpenPanelFromLevelsPanel);
    v.method("Back", &SettingsPanel::Back);
  }
};

}  // namespace offroad
