/*
 * Six handlers without arguments funnel into one private Open and Close pair, each passing its
 * panel and whether the points total goes with it. The scene references come in through Visit,
 * while needToDisableTotalPointsObject and backMenu are run-time state carried from an Open to a
 * later Close.
 */
#pragma once
// A menu's navigator between its settings, shop and task panels, which
// returns to the menu panel that was showing.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class GameObject;
}

namespace offroad {

class SettingsMenuButton : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> gameModeMenuPanel, mainMenuPanel, multiplayerMenuContent;
  eng::Ref<eng::GameObject> settingsPanel, shopPanel, tasksPanel;
  eng::Ref<eng::GameObject> settingsButton, shopButton, tasksButton;
  // May be left unset: Open tests it before showing the total.
  eng::Ref<eng::GameObject> totalPointsObject;
  // Raised when Open makes the points total appear, and lowered by the Close that hides it again.
  bool needToDisableTotalPointsObject = false;
  // Empty until an Open finds one of the three menus showing.
  eng::Ref<eng::GameObject> backMenu;

  void OpenSettings() { Open(settingsPanel.get(), false); }
  void OpenShop() { Open(shopPanel.get(), true); }
  void OpenTasks() { Open(tasksPanel.get(), true); }
  void CloseSettings() { Close(settingsPanel.get(), false); }
  void CloseShop() { Close(shopPanel.get(), true); }
  void CloseTasks() { Close(tasksPanel.get(), true); }

  template <class V>
  void Visit(V& v) {
    v.field("gameModeMenuPanel", gameModeMenuPanel);
    v.field("mainMenuPanel", mainMenuPanel);
    v.field("multiplayerMenuContent", multiplayerMenuContent);
    v.field("settingsPanel", settingsPanel);
    v.field("shopPanel", shopPanel);
    v.field("tasksPanel", tasksPanel);
    v.field("settingsButton", settingsButton);
    v.field("shopButton", shopButton);
    v.field("tasksButton", tasksButton);
    v.field("totalPointsObject", totalPointsObject);
    v.method("OpenSettings", &SettingsMenuButton::OpenSettings);
    v.method("OpenShop", &SettingsMenuButton::OpenShop);
    v.method("OpenTasks", &SettingsMenuButton::OpenTasks);
    v.method("CloseSettings", &SettingsMenuButton::CloseSettings);
    v.method("CloseShop", &SettingsMenuButton::CloseShop);
    v.method("CloseTasks", &SettingsMenuButton::CloseTasks);
  }

 private:
  // The panel must be one of the three panel fields, because Open shows the field equal to it and
  // hides the others.
  void Open(eng::GameObject* panel, bool withPoints);
  // Pass the same withPoints as the matching Open, or a total shown by it stays on screen.
  void Close(eng::GameObject* panel, bool withPoints);
};

}  // namespace offroad
