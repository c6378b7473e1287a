/*
 * Swaps a menu for its settings, shop or tasks panel and back. Open records the showing menu in
 * backMenu before hiding all three, and Close brings it back with the buttons.
 */
#include "shell/settings_menu_button.h"

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "shell/core/show.h"

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(SettingsMenuButton);

// Going straight from one panel to another finds no menu showing, so backMenu keeps the one
// recorded earlier.
void SettingsMenuButton::Open(GameObject* panel, bool withPoints) {
  // The last of the three menus that is showing is the one to return to.
  for (GameObject* m : {gameModeMenuPanel.get(), mainMenuPanel.get(), multiplayerMenuContent.get()})
    if (IsShown(m)) backMenu = m;
  Show(multiplayerMenuContent.get(), false);
  Show(mainMenuPanel.get(), false);
  Show(gameModeMenuPanel.get(), false);
  for (GameObject* b : {settingsButton.get(), shopButton.get(), tasksButton.get()}) Show(b, false);
  for (GameObject* p : {settingsPanel.get(), shopPanel.get(), tasksPanel.get()}) Show(p, p == panel);
  // A total that is already visible is left alone and the flag stays as it is, so Close hides only
  // what Open made appear.
  if (withPoints && totalPointsObject && !IsShown(totalPointsObject.get())) {
    Show(totalPointsObject.get(), true);
    needToDisableTotalPointsObject = true;
  }
}

void SettingsMenuButton::Close(GameObject* panel, bool withPoints) {
  Show(panel, false);
  for (GameObject* b : {settingsButton.get(), shopButton.get(), tasksButton.get()}) Show(b, true);
  Show(multiplayerMenuContent.get(), true);
  Show(backMenu.get(), true);
  if (withPoints && needToDisableTotalPointsObject) {
    Show(totalPointsObject.get(), false);
    needToDisableTotalPointsObject = false;
  }
}

}  // namespace offroad
